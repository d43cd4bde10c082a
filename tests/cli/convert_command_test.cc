// "kestrel convert" through the built program: each cartridge's folder holds
// what the interactive conversion writes, byte for byte; names from cartridge
// bytes stay inside it; bad inputs are each told and stop nothing; folders are
// replaced whole, and a killed run leaves no half-written one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/cli_process.h"
#include "support/folder_tree.h"
#include "support/same_bytes.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

// The BASIC line 10 STOP.
const std::string kStopLine("\x00\x0A\x02\x00\xE2\x0D", 6);

using testing::CliOutcome;
using testing::LockedPath;
using testing::RecordZeroNames;
using testing::RunCli;
using testing::RunCliOnTerminal;
using testing::RunInFolder;
using testing::SameBytes;
using testing::TempDir;
using testing::TreeFiles;

namespace fs = std::filesystem;

// An image made by the project's make_cartridge tool ("demo" or "bench").
std::string ToolImage(const std::string& kind) {
  // The temporary folder is removed on return, so the image is read into memory first.
  TempDir dir;
  const std::string command =
      std::string(KESTREL_MAKE_CARTRIDGE) + " " + kind + " " + dir.PathOf("image.mdr");
  // A failed tool run throws, which fails the calling test before any comparison.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("make_cartridge failed");
  return dir.Read("image.mdr");
}

// Files of every fate: whole, incomplete (a saved file and a data file that
// lost records), too long for a tape, a file header cut short, and a record
// whose only copy is damaged.
std::string FatesImage() {
  // These 1500 bytes span more than one 512-byte record. The "cut" and "decayed" files below take
  // their first record from this code file or from a second one.
  const std::string code = CodeFile(32768, std::string(1500, 'c'));
  const std::string decayed = CodeFile(0, std::string(600, 'z'));
  // Numbering follows insertion order: 1 whole, 2 long, 3 cut, 4 stream, 5 tiny, 6 decayed. "cut",
  // "stream" and "tiny" are given only record 0, so each is reported with record 1 not found. The
  // damaged sector 204 holds decayed's record 1, the checksum failure.
  return CartridgeBuilder("fates")
      .AddFile("whole", code)
      .AddFile("long", DataFile(std::string(130 * 512 + 100, 'L')))
      .PlaceRecord(200, 0, "cut", code.substr(0, 512), 0x04)
      .PlaceRecord(201, 0, "stream", "A" + std::string(100, 'd'), 0x04)
      .PlaceRecord(202, 0, "tiny", std::string("\x03\x10\x00\x00", 4))
      .PlaceRecord(203, 0, "decayed", decayed.substr(0, 512), 0x04)
      .PlaceRecord(204, 1, "decayed", decayed.substr(512), 0x06)
      .DamageSector(204)
      .Build();
}

std::string Trimmed(std::string name) {
  // Only trailing spaces are removed: "trail   " becomes "trail". For an all-space or empty name,
  // find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// What the interactive program writes for `image` with the menu choice, under
// the command line's names, each prefixed with `folder` + "/".
std::map<std::string, std::string> InteractiveFiles(const std::string& image,
                                                    const std::string& choice,
                                                    const std::string& folder) {
  TempDir dir;
  dir.Write("cart.mdr", image);
  // Standard input gives the menu choice, the image name without its .mdr, and an empty line; the
  // interactive program then writes into `dir`.
  const auto outcome = RunInFolder(dir.path(), choice + "\ncart\n\n");
  EXPECT_FALSE(outcome.failure);
  std::map<std::string, std::string> files;
  // The folder itself is an entry with empty bytes, as TreeFiles reports folders, so the expected
  // map can be compared whole.
  files[folder + "/"] = "";
  files[folder + "/catalog.txt"] = dir.Read("catalog.txt");
  files[folder + "/tape.tap"] = dir.Read("tape.tap");
  const std::vector<std::string> names = RecordZeroNames(image);
  // Numbers are zero-padded to the digit count of the file count: 7 files give "1".."7", and 10
  // files give "01".."10".
  const size_t width = std::to_string(names.size()).size();
  size_t work_files = 0;
  for (size_t i = 1; i <= names.size(); ++i) {
    std::string number = std::to_string(i);
    number.insert(0, width - number.size(), '0');
    const std::string stem = folder + "/" + number + " " + Trimmed(names[i - 1]);
    // The interactive "FILE i.txt" becomes the command line's "<number> <name>.bin". Its tape file
    // is expected only where the interactive run wrote one.
    files[stem + ".bin"] = dir.Read("tap&data/FILE " + std::to_string(i) + ".txt");
    ++work_files;
    if (dir.Exists("tap&data/tap " + std::to_string(i) + ".tap")) {
      files[stem + ".tap"] = dir.Read("tap&data/tap " + std::to_string(i) + ".tap");
      ++work_files;
    }
  }
  // Every file the interactive run wrote in tap&data must have been mapped above, so a new kind of
  // output cannot go unchecked.
  EXPECT_EQ(dir.List("tap&data").size(), work_files) << "an interactive output not compared";
  return files;
}

void ExpectSameTrees(const std::map<std::string, std::string>& actual,
                     const std::map<std::string, std::string>& expected) {
  std::vector<std::string> actual_names, expected_names;
  for (const auto& [name, bytes] : actual) actual_names.push_back(name);
  for (const auto& [name, bytes] : expected) expected_names.push_back(name);
  // The name lists are compared first, and ASSERT stops this helper there, so `at` below never
  // throws on a missing name.
  ASSERT_EQ(actual_names, expected_names);
  for (const auto& [name, bytes] : expected) {
    // Compares each file on its own so that a failure names the file whose bytes differ.
    EXPECT_TRUE(SameBytes(actual.at(name), bytes)) << name;
  }
}

// Returns the sorted names of a folder's direct entries only. directory_iterator throws if the
// folder does not exist.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The prefix the command line gives folders it is still writing. Such folders never carry a
// cartridge's name.
bool IsTemporary(const std::string& name) { return name.starts_with(".kestrel-tmp-"); }

// One interactive menu choice and the command line options meant to give the same output.
struct ModeCase {
  std::string choice;
  std::vector<std::string> options;
};

class CliConvertModeTest : public ::testing::TestWithParam<ModeCase> {};

// All three images are converted in one run. Their folder names differ, so merging the expected
// maps loses no entry.
TEST_P(CliConvertModeTest, FoldersHoldTheInteractiveConversionByteForByte) {
  const ModeCase& mode = GetParam();
  TempDir dir;
  const std::map<std::string, std::string> images = {
      {"demo", ToolImage("demo")}, {"bench", ToolImage("bench")}, {"fates", FatesImage()}};
  std::map<std::string, std::string> expected;
  std::vector<std::string> args = {"convert"};
  args.insert(args.end(), mode.options.begin(), mode.options.end());
  args.insert(args.end(), {"-o", "out"});
  for (const auto& [name, image] : images) {
    dir.Write(name + ".mdr", image);
    args.push_back(name + ".mdr");
    expected.merge(InteractiveFiles(image, mode.choice, name));
  }

  const CliOutcome run = RunCli(dir.path(), args);
  ExpectSameTrees(TreeFiles(dir.PathOf("out")), expected);
  // The incomplete files and those without a tape make the run unsound.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  const std::string notices =
      "fates.mdr: file 2 \"long\": no tape (too long for one tape block)\n"
      "fates.mdr: file 3 \"cut\": incomplete, record 1 not found\n"
      "fates.mdr: file 4 \"stream\": incomplete, record 1 not found\n"
      "fates.mdr: file 5 \"tiny\": incomplete, record 1 not found\n"
      "fates.mdr: file 5 \"tiny\": no tape (file header cut short)\n"
      "fates.mdr: file 6 \"decayed\": damaged, record 1 fails its checksum\n";
  // The notices come before the summary, in file order. "tiny" gets two lines, one for its missing
  // record and one for its tape.
  EXPECT_TRUE(run.err.starts_with(notices)) << run.err;
}

// Test names become Choice2 and Choice3.
INSTANTIATE_TEST_SUITE_P(BothConversions, CliConvertModeTest,
                         ::testing::Values(ModeCase{"2", {}}, ModeCase{"3", {"--strip-syntax"}}),
                         [](const auto& test) { return "Choice" + test.param.choice; });

TEST(CliConvertTest, SummaryCountsFilesFormsAndFates) {
  TempDir dir;
  dir.Write("demo.mdr", ToolImage("demo"));
  dir.Write("fates.mdr", FatesImage());
  // The demo image has 7 whole files, so the run is sound and exits 0. Without --strip-syntax, the
  // summary has no count of forms rewritten.
  const CliOutcome plain = RunCli(dir.path(), {"convert", "demo.mdr"});
  EXPECT_EQ(plain.exit_status, 0);
  EXPECT_EQ(plain.err,
            "kestrel: 1 cartridge, 7 files, 0 incomplete files, 0 damaged records, 0 files without "
            "a tape, 0 failed\n");
  const CliOutcome stripped =
      RunCli(dir.path(), {"convert", "--strip-syntax", "fates.mdr", "demo.mdr"});
  EXPECT_EQ(stripped.exit_status, 1);
  EXPECT_TRUE(stripped.err.ends_with(
      "kestrel: 2 cartridges, 13 files, 7 forms rewritten, 3 incomplete files, "
      "1 damaged record, 2 files without a tape, 0 failed\n"))
      << stripped.err;
}

TEST(CliConvertTest, EachBadInputGetsItsLineAndTheOthersConvert) {
  TempDir dir;
  dir.Write("notes.txt", "notes");
  dir.Write("empty.mdr", "");
  fs::create_directory(dir.PathOf("disk.mdr"));
  dir.Write("sound.mdr", ToolImage("demo"));
  // Each bad input gets one line, in argument order, and the clean demo image gets none. All five
  // count as cartridges and four as failed, and only sound.mdr's 7 files are counted.
  const CliOutcome run = RunCli(dir.path(), {"convert", "-o", "out", "missing.mdr", "notes.txt",
                                             "sound.mdr", "empty.mdr", "disk.mdr"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "missing.mdr: no such file\n"
            "notes.txt: not a cartridge image (5 bytes; an image is whole sectors of 543 bytes "
            "and one more byte)\n"
            "empty.mdr: not a cartridge image (0 bytes; an image is whole sectors of 543 bytes "
            "and one more byte)\n"
            "disk.mdr: a folder, not a cartridge image\n"
            "kestrel: 5 cartridges, 7 files, 0 incomplete files, 0 damaged records, 0 files "
            "without a tape, "
            "4 failed\n");
  // Failed inputs create no folder, and the good one converts as it would alone.
  EXPECT_EQ(Entries(dir.PathOf("out")), std::vector<std::string>{"sound"});
  ExpectSameTrees(TreeFiles(dir.PathOf("out")), InteractiveFiles(ToolImage("demo"), "2", "sound"));
}

TEST(CliConvertTest, NamesFromCartridgeBytesAreMadeSafe) {
  const std::string code = CodeFile(16384, "x");
  TempDir dir;
  // With ten files the numbers have two digits. Each name is traced to its stem in the list below:
  // '/', '*', '\\', the other reserved characters, byte 0xAA and control byte 0x01 each become
  // '_'. Trailing spaces are trimmed, and ".", ".." and "" are kept because the number prefix
  // makes them harmless.
  dir.Write("names.mdr", CartridgeBuilder("names")
                             .AddFile("a/b*c\xAA", code)
                             .AddFile("..", code)
                             .AddFile("", code)
                             .AddFile("q\"<>|?:\\", code)
                             .AddFile("trail   ", code)
                             .AddFile("\x01x y", code)
                             .AddFile("/", code)
                             .AddFile("ok", code)
                             .AddFile(".", code)
                             .AddFile("..\\..", code)
                             .Build());
  // An image named so that its folder's name would be "..".
  dir.Write("...mdr", CartridgeBuilder("dots").AddFile("ok", code).Build());
  // The stem of "...mdr" would be "..", which is the parent folder; it is written as "__" instead,
  // and the one file there gets the number "1".
  const CliOutcome run = RunCli(dir.path(), {"convert", "-o", "out", "names.mdr", "...mdr"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::vector<std::string> expected;
  for (const std::string stem : {"01 a_b_c_", "02 ..", "03 ", "04 q_______", "05 trail", "06 _x y",
                                 "07 _", "08 ok", "09 .", "10 .._.."}) {
    expected.push_back(stem + ".bin");
    expected.push_back(stem + ".tap");
  }
  expected.push_back("catalog.txt");
  expected.push_back("tape.tap");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.PathOf("out/names")), expected);
  EXPECT_EQ(Entries(dir.PathOf("out")), (std::vector<std::string>{"__", "names"}));
  EXPECT_EQ(Entries(dir.PathOf("out/__")),
            (std::vector<std::string>{"1 ok.bin", "1 ok.tap", "catalog.txt", "tape.tap"}));
  // Nothing is written outside out, not even by the ".." name.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"...mdr", "names.mdr", "out"}));
}

TEST(CliConvertTest, AnEarlierFolderIsReplacedWhole) {
  TempDir dir;
  dir.Write("games.mdr", ToolImage("demo"));
  ASSERT_EQ(RunCli(dir.path(), {"convert", "games.mdr"}).exit_status, 0);
  // Demo gives 7 .bin and 7 .tap files plus catalog.txt and tape.tap, 16 entries in all.
  ASSERT_EQ(Entries(dir.PathOf("games")).size(), 16u);

  const std::string later = CartridgeBuilder("later")
                                .AddFile("run", ProgramFile(kStopLine, 10))
                                .AddFile("code", CodeFile(32768, "new bytes"))
                                .Build();
  dir.Write("games.mdr", later);
  const CliOutcome run = RunCli(dir.path(), {"convert", "games.mdr"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // Nothing of the earlier conversion remains, not even "1 code.bin", whose
  // name the later one also writes.
  ExpectSameTrees(TreeFiles(dir.PathOf("games")), [&] {
    std::map<std::string, std::string> files;
    // Built with folder ".", so the "./" entry is dropped and the other names lose their "./"
    // prefix to match names relative to games.
    for (auto& [name, bytes] : InteractiveFiles(later, "2", ".")) {
      if (name != "./") files[name.substr(2)] = bytes;
    }
    return files;
  }());
  // No temporary or leftover folder remains beside the replaced one.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"games", "games.mdr"}));
}

TEST(CliConvertTest, AFolderHoldingOtherThingsIsLeftAsItIs) {
  TempDir dir;
  dir.Write("games.mdr", ToolImage("demo"));
  dir.Write("notes.mdr", ToolImage("demo"));
  fs::create_directories(dir.PathOf("out/games"));
  // "1 code.bin" is a name the conversion writes, but readme.txt is not. That one foreign file is
  // enough to leave the whole folder untouched, including the file named "mine".
  dir.Write("out/games/1 code.bin", "mine");
  dir.Write("out/games/readme.txt", "my own notes");
  dir.Write("out/notes", "a file where the folder would go");
  const auto before = TreeFiles(dir.PathOf("out"));
  const CliOutcome run = RunCli(dir.path(), {"convert", "-o", "out", "games.mdr", "notes.mdr"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "games.mdr: out/games holds files a conversion does not write; it was left as it is\n"
            "notes.mdr: out/notes exists and is not a folder; it was left as it is\n"
            "kestrel: 2 cartridges, 0 files, 0 incomplete files, 0 damaged records, 0 files "
            "without a tape, "
            "2 failed\n");
  // Both problems fail their cartridge, with 0 files counted, and out stays byte for byte as it
  // was.
  EXPECT_EQ(TreeFiles(dir.PathOf("out")), before);
}

TEST(CliConvertTest, AFolderThatCannotBeWrittenIsToldAndLeavesNothing) {
  TempDir dir;
  dir.Write("games.mdr", ToolImage("demo"));
  dir.Write("more.mdr", ToolImage("bench"));
  fs::create_directory(dir.PathOf("out"));
  CliOutcome run;
  {
    // The lock lasts only for the run; the block releases it before the checks read the folder.
    const LockedPath locked(dir.PathOf("out"));
    run = RunCli(dir.path(), {"convert", "-o", "out", "games.mdr", "more.mdr"});
  }
  EXPECT_EQ(run.exit_status, 1);
  // The expected system message depends on whether the test runs as root.
  const std::string words = ::geteuid() == 0 ? "operation not permitted" : "permission denied";
  EXPECT_EQ(run.err, "games.mdr: cannot write the folder out/games (" + words +
                         ")\n"
                         "more.mdr: cannot write the folder out/more (" +
                         words +
                         ")\n"
                         "kestrel: 2 cartridges, 0 files, 0 incomplete files, 0 damaged records, 0 "
                         "files without a "
                         "tape, 2 failed\n");
  // Neither cartridge leaves a folder or a temporary folder in out.
  EXPECT_TRUE(Entries(dir.PathOf("out")).empty());
}

TEST(CliConvertTest, ImagesOfOneFolderNameAreNotConvertedTwice) {
  TempDir dir;
  fs::create_directories(dir.PathOf("a"));
  fs::create_directories(dir.PathOf("b"));
  dir.Write("a/games.mdr", ToolImage("demo"));
  // The extension is matched regardless of case, so both images map to out/games. The first
  // argument keeps the folder; the second is reported and skipped.
  dir.Write("b/games.MDR", ToolImage("bench"));
  const CliOutcome run = RunCli(dir.path(), {"convert", "-o", "out", "a/games.mdr", "b/games.MDR"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(run.err.starts_with(
      "b/games.MDR: its folder out/games is also that of a/games.mdr; not converted\n"))
      << run.err;
  // The folder must hold only the demo image's conversion, with nothing from bench.
  EXPECT_EQ(TreeFiles(dir.PathOf("out")), [&] {
    auto files = InteractiveFiles(ToolImage("demo"), "2", "games");
    return files;
  }());
}

TEST(CliConvertTest, OneOrTwoJobsWriteTheSameAndReportInTheSameOrder) {
  TempDir dir;
  std::vector<std::string> images;
  const std::string demo = ToolImage("demo");
  const std::string bench = ToolImage("bench");
  for (int i = 0; i < 24; ++i) {
    const std::string name = "c" + std::to_string(i) + ".mdr";
    // Cartridges of different sizes finish out of order on two threads.
    dir.Write(name, i % 3 == 0 ? FatesImage() : i % 3 == 1 ? bench : demo);
    images.push_back(name);
  }
  images.push_back("missing.mdr");
  std::vector<std::string> one = {"convert", "-j", "1", "-o", "one"};
  std::vector<std::string> two = {"convert", "-j", "2", "-o", "two"};
  one.insert(one.end(), images.begin(), images.end());
  two.insert(two.end(), images.begin(), images.end());
  const CliOutcome run_one = RunCli(dir.path(), one);
  const CliOutcome run_two = RunCli(dir.path(), two);
  EXPECT_EQ(run_one.exit_status, 1);
  EXPECT_EQ(run_two.exit_status, 1);
  // Standard error must match exactly, so with two jobs the notices are still printed in argument
  // order, not in the order cartridges finish.
  EXPECT_EQ(run_one.err, run_two.err);
  EXPECT_TRUE(
      run_one.err.ends_with("missing.mdr: no such file\n"
                            "kestrel: 25 cartridges, 264 files, 24 incomplete files, 8 damaged "
                            "records, 16 files without a tape, 1 failed\n"))
      << run_one.err;
  const auto files_one = TreeFiles(dir.PathOf("one"));
  // Each cartridge's folder, catalog.txt, tape.tap and its files' .bin and
  // .tap files: 6 and 4 for the fates, 20 and 20 for bench, 7 and 7 for demo.
  EXPECT_EQ(files_one.size(), 8u * (3 + 6 + 4) + 8 * (3 + 40) + 8 * (3 + 14));
  // Compares every name and every byte of both trees.
  EXPECT_TRUE(files_one == TreeFiles(dir.PathOf("two")));
}

// A run of many cartridges is killed once some of its folders are in place.
// Every folder that carries a cartridge's name is whole; a temporary folder
// may be left by SIGKILL, never by SIGTERM, and the next run removes it.
class CliConvertKilledTest : public ::testing::TestWithParam<int> {};

TEST_P(CliConvertKilledTest, NoHalfWrittenFolderRemains) {
  const int signal_number = GetParam();
  // 300 copies keep the run going long enough for the signal to land partway through.
  constexpr int kImages = 300;
  TempDir dir;
  const std::string bench = ToolImage("bench");
  std::vector<std::string> args = {"convert", "--strip-syntax", "-o", "out"};
  for (int i = 0; i < kImages; ++i) {
    const std::string name = "g" + std::to_string(i) + ".mdr";
    dir.Write(name, bench);
    args.push_back(name);
  }
  dir.Write("whole.mdr", bench);
  // A separate run of the same image with the same option gives the folder that every surviving
  // folder must match.
  ASSERT_EQ(
      RunCli(dir.path(), {"convert", "--strip-syntax", "-o", "reference", "whole.mdr"}).exit_status,
      0);
  const auto reference = TreeFiles(dir.PathOf("reference/whole"));

  const pid_t pid = testing::StartCli(dir.path(), args);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto placed = [&] {
    int count = 0;
    std::error_code ignored;
    // The error_code lets this count 0 while out has not been created yet.
    for (const auto& entry : fs::directory_iterator(dir.PathOf("out"), ignored)) {
      if (!IsTemporary(entry.path().filename().string())) ++count;
    }
    return count;
  };
  // Polls every 200 microseconds until three folders are in place, for at most 60 seconds.
  while (placed() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, signal_number);
  // A death by signal is expected to read as 128 plus the signal number, for example 137 for
  // SIGKILL.
  EXPECT_EQ(testing::WaitCli(pid), 128 + signal_number);

  const std::vector<std::string> left = Entries(dir.PathOf("out"));
  int whole = 0;
  for (const std::string& name : left) {
    if (IsTemporary(name)) {
      // SIGTERM can be handled by the program, so it must clean up; SIGKILL cannot be caught, so a
      // temporary folder may remain after it.
      EXPECT_EQ(signal_number, SIGKILL) << name << " left by a run ended by SIGTERM";
      continue;
    }
    EXPECT_TRUE(TreeFiles(dir.PathOf("out/" + name)) == reference) << name << " is not whole";
    ++whole;
  }
  EXPECT_GE(whole, 3);
  // If all 300 finished, the kill came too late to test anything.
  ASSERT_LT(whole, kImages) << "the run ended before it was killed";

  // The next run into the folder finds no temporary folder of a run gone.
  ASSERT_EQ(RunCli(dir.path(), {"convert", "-o", "out", "whole.mdr"}).exit_status, 0);
  for (const std::string& name : Entries(dir.PathOf("out"))) EXPECT_FALSE(IsTemporary(name));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliConvertKilledTest, ::testing::Values(SIGKILL, SIGTERM),
                         [](const auto& test) {
                           // Test names become Kill and Term.
                           return test.param == SIGKILL ? std::string("Kill") : std::string("Term");
                         });

TEST(CliConvertTest, ProgressIsShownOnATerminalOnly) {
  TempDir dir;
  dir.Write("a.mdr", ToolImage("demo"));
  dir.Write("b.mdr", ToolImage("demo"));
  const CliOutcome terminal =
      RunCliOnTerminal(dir.path(), {"convert", "-o", "t", "a.mdr", "b.mdr"});
  EXPECT_EQ(terminal.exit_status, 0);
  // The last count is drawn, then cleared before the summary.
  EXPECT_NE(terminal.err.find("\rconverting 2/2 "), std::string::npos) << terminal.err;
  // The ANSI erase-to-end-of-line sequence after a carriage return clears the progress before the
  // summary is printed.
  EXPECT_NE(terminal.err.find("\r\x1b[Kkestrel: 2 cartridges"), std::string::npos) << terminal.err;
  const CliOutcome file = RunCli(dir.path(), {"convert", "-o", "f", "a.mdr", "b.mdr"});
  // Standard error going to a file gets only the summary, with 2 × 7 = 14 files.
  EXPECT_EQ(file.err,
            "kestrel: 2 cartridges, 14 files, 0 incomplete files, 0 damaged records, 0 files "
            "without a tape, "
            "0 failed\n");
}

}  // namespace
}  // namespace kestrel

// "kestrel pack" through the built program: tapes packed and converted back
// byte for byte, the image checked sound by "kestrel check" and by
// libspectrum, the output's name and label, refusals that write nothing,
// usage errors, and an existing image replaced only with --force, by rename.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/cli_process.h"
#include "support/folder_tree.h"
#include "support/libspectrum_reader.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_bytes.h"
#include "support/test_support.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"

namespace kestrel {
namespace {

using testing::CliOutcome;
using testing::kSector;
using testing::RunCli;
using testing::SameBytes;
using testing::TapeBlock;
using testing::TapeOf;
using testing::TempDir;
using testing::TreeFiles;

namespace fs = std::filesystem;

// Bytes of every value, the first a letter so that a data file of them is
// not taken for a saved file.
std::string Bytes(size_t size, int seed) {
  // All files on the tapes are built from these bytes. The caller chooses the size and seed, and
  // `first = 'a'` supplies the leading letter that the comment above requires.
  return testing::PatternBytes({.step = 13, .seed_step = 5, .offset = 7, .first = 'a'}, size, seed);
}

// Each file of the two tapes, as its own tape.
const std::string kRun = TapeOf(0, "run", Bytes(900, 1), 10, 850);
// At 6912 bytes, this file is the size of a Spectrum screen.
const std::string kScreen = TapeOf(3, "screen", Bytes(6912, 2), 16384, 32768);
// A carriage return is placed inside the data file's bytes.
const std::string kNotes = TapeOf(4, "notes", "Dear diary\r" + Bytes(700, 3), 0, 0);
const std::string kNums = TapeOf(1, "nums", Bytes(36, 4), 0x8100, 32768);
// At 49152 bytes, this one file is most of the 116 sectors the pack reports.
const std::string kBig = TapeOf(3, "big", Bytes(49152, 5), 16384, 32768);

class PackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The upper-case extension of Games.TAP checks that ".TAP" is dropped when the image is named
    // after the first tape.
    dir_.Write("Games.TAP", kRun + kScreen);
    dir_.Write("more.tap", kNotes + kNums + kBig);
  }
  CliOutcome Pack(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"pack"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(dir_.path(), all);
  }

  TempDir dir_;
};

// Packing the two tapes gives 5 files. Converting them back must reproduce one tape of all files
// in packing order, and one tape per file numbered from 1.
TEST_F(PackCommandTest, ConvertGivesBackEveryTapeFileByteForByte) {
  const CliOutcome packed = Pack({"Games.TAP", "more.tap"});
  ASSERT_EQ(packed.exit_status, 0) << packed.err;
  EXPECT_EQ(packed.out, "Games.mdr: 5 files in 116 of 254 sectors\n");
  EXPECT_EQ(packed.err, "");
  // Named after the first tape, nothing else left in the folder.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"Games.TAP", "Games.mdr", "more.tap"}));
  const std::string image = dir_.Read("Games.mdr");
  // A packed image always has 254 sectors plus one trailing byte, however few sectors the files
  // use.
  ASSERT_EQ(image.size(), 254 * kSector + 1);
  // Bytes 4-13 of the first sector hold the label: the first tape's name without its extension,
  // padded with blanks to ten bytes.
  EXPECT_EQ(image.substr(4, 10), "Games     ");
  // A new file's permissions, as the user's umask gives them.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(dir_.PathOf("Games.mdr")).permissions(),
            static_cast<fs::perms>(0666 & ~mask));

  const CliOutcome converted = RunCli(dir_.path(), {"convert", "Games.mdr"});
  ASSERT_EQ(converted.exit_status, 0) << converted.err;
  EXPECT_TRUE(SameBytes(dir_.Read("Games/tape.tap"), kRun + kScreen + kNotes + kNums + kBig));
  const std::map<std::string, std::string> file_tapes = {{"1 run.tap", kRun},
                                                         {"2 screen.tap", kScreen},
                                                         {"3 notes.tap", kNotes},
                                                         {"4 nums.tap", kNums},
                                                         {"5 big.tap", kBig}};
  for (const auto& [name, tape] : file_tapes) {
    EXPECT_TRUE(SameBytes(dir_.Read("Games/" + name), tape)) << name;
  }

  const CliOutcome checked = RunCli(dir_.path(), {"check", "Games.mdr"});
  EXPECT_EQ(checked.exit_status, 0) << checked.out << checked.err;
  // 116 used plus 138 free makes up all 254 sectors. A freshly packed image has no damaged sectors
  // and no formatting marks.
  EXPECT_NE(checked.out.find("  sectors: 116 used, 138 free, 0 formatting marks, 0 damaged\n"),
            std::string::npos)
      << checked.out;
}

TEST_F(PackCommandTest, OutputNameAndLabel) {
  fs::create_directory(dir_.PathOf("sub"));
  fs::create_directory(dir_.PathOf("tapes"));
  dir_.Write("tapes/Deep.Tap", kNums);
  struct Case {
    std::vector<std::string> args;
    std::string image;
    // The label is padded with blanks or cut to ten bytes: "averyverylongname" becomes
    // "averyveryl", and an empty --label gives ten blanks.
    std::string label;  // as every sector holds it
  };
  // The last case shows that without -o the image goes into the current folder, not the tape's
  // folder. -o and --output are accepted before or after the tape.
  const Case cases[] = {
      {{"-o", "out.mdr", "more.tap"}, "out.mdr", "out       "},
      {{"-o", "sub/Cart.MDR", "--label", "Spectrum", "more.tap"}, "sub/Cart.MDR", "Spectrum  "},
      {{"more.tap", "--output", "averyverylongname.mdr"}, "averyverylongname.mdr", "averyveryl"},
      {{"--label", "", "more.tap"}, "more.mdr", "          "},
      {{"tapes/Deep.Tap"}, "Deep.mdr", "Deep      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    const CliOutcome outcome = Pack(c.args);
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.substr(0, c.image.size() + 2), c.image + ": ");
    const std::string image = dir_.Read(c.image);
    ASSERT_EQ(image.size(), 254 * kSector + 1);
    // Every 23rd sector is checked (0, 23, ... 253, twelve in all), covering the start, the middle
    // and the last sector.
    for (size_t sector = 0; sector < 254; sector += 23) {
      EXPECT_EQ(image.substr(sector * kSector + 4, 10), c.label);
    }
  }
}

TEST_F(PackCommandTest, RefusedPacksWriteNothing) {
  // kNotes is blocks 1 and 2, so the stray block is block 3 and has no header in front of it.
  dir_.Write("bad.tap", kNotes + TapeBlock(255, "stray"));
  dir_.Write("old.mdr", "an older image");
  // A name holding a quote and a backslash, spelled as check and convert spell it.
  const std::string odd = TapeOf(3, "a\"b\\c", "abc", 32768, 32768);
  dir_.Write("odd.tap", odd + odd);
  fs::create_directory(dir_.PathOf("tapes.d"));
  // A sparse tape of 16 MiB and one byte.
  dir_.Write("huge.tap", "");
  // resize_file extends the empty file without writing data, making it one byte over the 16 MiB
  // limit.
  fs::resize_file(dir_.PathOf("huge.tap"), 16 * 1024 * 1024 + 1);
  // Every case must leave every file in the folder tree as it was, exit with status 1 and print
  // nothing to stdout.
  const std::map<std::string, std::string> before = TreeFiles(dir_.path());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The old.mdr case with --force and bad.tap shows that the tapes are read and refused before an
  // existing output is touched. The tapes.d case shows that --force does not replace a folder.
  const Case cases[] = {
      {{"Games.TAP", "bad.tap"}, "bad.tap: block 3: data block with no header before it\n"},
      {{"Games.TAP", "Games.TAP"},
       "Games.TAP: block 1: a file named \"run\" is already packed (Games.TAP, block 1); a "
       "cartridge holds one file of a name\n"},
      {{"-o", "x.mdr", "odd.tap"},
       "odd.tap: block 3: a file named \"a\\\"b\\\\c\" is already packed (odd.tap, block 1); a "
       "cartridge holds one file of a name\n"},
      {{"Games.TAP", "nope.tap"}, "nope.tap: no such file or directory\n"},
      {{"-o", "x.mdr", "tapes.d"}, "tapes.d: is a folder, not a tape\n"},
      {{"-o", "x.mdr", "huge.tap"}, "huge.tap: over 16 MiB, far more than a cartridge holds\n"},
      {{"-o", "old.mdr", "Games.TAP"}, "old.mdr: already exists (--force replaces it)\n"},
      {{"-o", "old.mdr", "--force", "bad.tap"},
       "bad.tap: block 3: data block with no header before it\n"},
      {{"-o", "tapes.d", "--force", "Games.TAP"}, "tapes.d: is a folder\n"},
      {{"-o", "more.tap", "--force", "Games.TAP", "more.tap"},
       "more.tap: is more.tap, one of the tapes being packed\n"},
      {{"-o", "nowhere/x.mdr", "Games.TAP"},
       "nowhere/x.mdr: cannot be written: no such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const CliOutcome outcome = Pack(c.args);
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(TreeFiles(dir_.path()), before);
  }
}

// Usage errors exit with 2, not 1. rfind with position 0 is a prefix test, so stderr must start
// with "kestrel: " and also contain the usage line. "elevenchars" is one byte over the ten a label
// holds.
TEST_F(PackCommandTest, UsageErrorsExitTwo) {
  const std::map<std::string, std::string> before = TreeFiles(dir_.path());
  const std::vector<std::string> cases[] = {
      {},
      {"--label", "elevenchars", "more.tap"},
      {"-o", "", "more.tap"},
      {"--bogus", "more.tap"},
      {"-o"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.empty() ? "no tapes" : args.front());
    const CliOutcome outcome = Pack(args);
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.err.rfind("kestrel: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(
                  "kestrel pack [--microdrive] [-o CART.mdr] [--label NAME] [--force] TAPE.tap..."),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(TreeFiles(dir_.path()), before);
  }
}

TEST_F(PackCommandTest, ForceReplacesTheImageByRenameNeverThroughIt) {
  // The old image has a second name, and a link leads to another file: both
  // keep their bytes when the image is written aside and renamed into place.
  dir_.Write("cart.mdr", "old image");
  // keep.mdr is a second name for the same file as cart.mdr. Writing the new image through that
  // file would change keep.mdr too.
  fs::create_hard_link(dir_.PathOf("cart.mdr"), dir_.PathOf("keep.mdr"));
  dir_.Write("elsewhere.mdr", "not to be written through a link");
  fs::create_symlink("elsewhere.mdr", dir_.PathOf("link.mdr"));

  // Both the plain file and the symbolic link are replaced. Afterwards link.mdr is a regular file,
  // and the file it pointed to is left alone.
  for (const std::string name : {"cart.mdr", "link.mdr"}) {
    const CliOutcome outcome = Pack({"-o", name, "--force", "Games.TAP"});
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, name + ": 2 files in 16 of 254 sectors\n");
    EXPECT_FALSE(fs::is_symlink(dir_.PathOf(name)));
    const std::string image = dir_.Read(name);
    ASSERT_EQ(image.size(), 254 * kSector + 1);
    // Bytes 19-28 of the first sector hold the name of the first file packed, padded with blanks
    // to ten.
    EXPECT_EQ(image.substr(kSector * 0 + 19, 10), "run       ");
  }
  EXPECT_EQ(dir_.Read("keep.mdr"), "old image");
  EXPECT_EQ(dir_.Read("elsewhere.mdr"), "not to be written through a link");
  // The listing shows that writing aside and renaming leaves no temporary file behind.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"Games.TAP", "cart.mdr", "elsewhere.mdr",
                                                   "keep.mdr", "link.mdr", "more.tap"}));
}

TEST_F(PackCommandTest, LibspectrumFindsEverySectorSound) {
  // This test needs the external libspectrum reader, and is skipped when it is not built.
  if (testing::MdrChecksumsPath().empty()) GTEST_SKIP() << testing::kLibspectrumHint;
  ASSERT_EQ(Pack({"-o", "cart.mdr", "Games.TAP", "more.tap"}).exit_status, 0);
  const testing::ReaderRun sound = testing::RunMdrChecksums(dir_, {"cart.mdr"});
  EXPECT_EQ(sound.exit_status, 0) << sound.output;
  EXPECT_EQ(sound.output, "254 of 254 sectors sound\n");

  // The reader does tell a damaged sector: one data byte of sector 5 and the
  // header of sector 200 (free) changed.
  std::string image = dir_.Read("cart.mdr");
  // One bit is changed in sector 5's data and one in sector 200's header, so two sectors fail: 254
  // - 2 = 252 sound.
  image[5 * kSector + 100] ^= 0x01;
  image[200 * kSector + 6] ^= 0x01;
  dir_.Write("damaged.mdr", image);
  const testing::ReaderRun damaged = testing::RunMdrChecksums(dir_, {"damaged.mdr"});
  EXPECT_EQ(damaged.exit_status, 1);
  EXPECT_NE(damaged.output.find("sector 5: "), std::string::npos) << damaged.output;
  EXPECT_NE(damaged.output.find("sector 200: "), std::string::npos) << damaged.output;
  EXPECT_NE(damaged.output.find("252 of 254 sectors sound\n"), std::string::npos) << damaged.output;
}

TEST_F(PackCommandTest, ForAMicrodriveLoadersLoadFromDriveOne) {
  const auto loader = [](bool microdrive) {
    BasicLine line(10);
    line.Keyword(token::kClear).Number(26000).Text(":").Keyword(token::kLoad);
    microdrive ? line.Microdrive(1, "screen") : line.Text("\"\"");
    line.Keyword(token::kScreenString).Text(":").Keyword(token::kLoad);
    microdrive ? line.Microdrive(1, "1") : line.Text("\"\"");
    line.Keyword(token::kCode);
    return BasicProgram({line, BasicLine(20).Keyword(token::kLoad).Text("\"\"")});
  };
  const std::string tape = loader(false);
  const std::string code = Bytes(100, 9);
  dir_.Write("game.tap", TapeOf(0, "game", tape, 10, static_cast<int>(tape.size())) +
                             TapeOf(3, "screen", Bytes(6912, 2), 16384, 32768) +
                             TapeOf(3, "", code, 30000, 32768));
  const CliOutcome run = Pack({"--microdrive", "-o", "game.mdr", "game.tap"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out,
            "game.mdr: 3 files in 16 of 254 sectors\n"
            "  \"\" (game.tap: block 5) is named \"1\"\n"
            "  \"game\": 2 loads rewritten for microdrive 1\n");
  EXPECT_EQ(run.err,
            "game.tap: block 1: \"game\": line 20: LOAD \"\" left as it is: no file of its kind "
            "is left on the tapes\n");
  // The image holds the rewritten loader, its lengths following it.
  ASSERT_EQ(RunCli(dir_.path(), {"convert", "-o", "out", "game.mdr"}).exit_status, 0);
  const std::string rewritten = loader(true);
  // The loader's tape header is compared with the length of the rewritten program, so packing must
  // recompute it after rewriting the loads.
  EXPECT_TRUE(SameBytes(dir_.Read("out/game/1 game.tap"),
                        TapeOf(0, "game", rewritten, 10, static_cast<int>(rewritten.size()))));
  EXPECT_TRUE(SameBytes(dir_.Read("out/game/3 1.tap"), TapeOf(3, "1", code, 30000, 32768)));
}

}  // namespace
}  // namespace kestrel

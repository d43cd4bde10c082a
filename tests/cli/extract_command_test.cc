// "kestrel extract" through the built program: each file of a worn cartridge
// is written as NAME.tap and NAME.bin, byte for byte what convert writes as
// "NN name.tap" and "NN name.bin"; names are typed as messages show them;
// incomplete and damaged files are written and told with the catalogue's
// lines; every refusal leaves the folders as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/folder_tree.h"
#include "support/test_support.h"
#include "support/worn_cartridge.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::CliOutcome;
using testing::LockedPath;
using testing::RunCli;
using testing::TempDir;
using testing::TreeFiles;

// Files whose names convert and extract make differently: a "/" and a byte
// outside printable ASCII made safe, a file cut short before its header ends
// (incomplete, and without a tape), and a second file of one name (sector 15,
// file 5).
std::string OddImage() {
  return CartridgeBuilder("odd")
      .SetSectorCount(20)
      .AddFile("a/b", CodeFile(16384, "slashed"))
      .AddFile("x\x7Fy", DataFile("data file"))
      .AddFile("tiny", std::string("\x03\x01\x00\x00", 4))
      .AddFile("run", ProgramFile("\x0E\x0E\x0E", 10))
      .PlaceRecord(15, 0, "run", ProgramFile("\x0D", 20))
      .Build();
}

// Two pairs of files that would be written under one name.
std::string ClashingImage() {
  return CartridgeBuilder("clash")
      .SetSectorCount(20)
      .AddFile("a/b", CodeFile(16384, "one"))
      .AddFile("a_b", CodeFile(16384, "two"))
      .AddFile("RUN", CodeFile(16384, "three"))
      .AddFile("run", CodeFile(16384, "four"))
      .Build();
}

class ExtractCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("cart.mdr", testing::WornCartridge());
    dir_.Write("odd.mdr", OddImage());
    dir_.Write("clash.mdr", ClashingImage());
  }

  // The files convert writes for `image`'s files, by the names extract gives
  // them: "NN name.bin" as "name.bin", the first file of a name only.
  std::map<std::string, std::string> ConvertedFiles(const std::string& image) {
    const CliOutcome run = RunCli(dir_.path(), {"convert", "-o", "converted", image});
    EXPECT_NE(run.exit_status, 2) << run.err;
    std::map<std::string, std::string> files;
    for (const auto& [path, bytes] : TreeFiles(dir_.PathOf("converted"))) {
      const size_t blank = path.find(' ');
      if (blank == std::string::npos) continue;  // the folder, catalog.txt, tape.tap
      files.emplace(path.substr(blank + 1), bytes);
    }
    std::filesystem::remove_all(dir_.PathOf("converted"));
    return files;
  }

  TempDir dir_;
};

TEST_F(ExtractCommandTest, EveryFileIsWhatConvertWrites) {
  const std::map<std::string, std::string> converted = ConvertedFiles("cart.mdr");
  ASSERT_EQ(converted.size(), 6u);
  const CliOutcome run = RunCli(dir_.path(), {"extract", "cart.mdr", "-o", "out"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "cart.mdr: \"run\" as out/run.tap and out/run.bin\n"
            "cart.mdr: \"code\" as out/code.tap and out/code.bin\n"
            "cart.mdr: \"lost\" as out/lost.tap and out/lost.bin\n"
            "  incomplete: record 2 not found\n"
            "  damaged: record 1 fails its checksum\n");
  std::map<std::string, std::string> written = TreeFiles(dir_.PathOf("out"));
  EXPECT_TRUE(written == converted);
  // The incomplete file is there as far as it exists: records 0 and 1.
  EXPECT_EQ(written.at("lost.bin").size(), 1024u);
}

TEST_F(ExtractCommandTest, NamesTypedAsMessagesShowThem) {
  const std::map<std::string, std::string> converted = ConvertedFiles("odd.mdr");
  // Quoted as messages show names, bare with an escape, given twice.
  const CliOutcome run = RunCli(dir_.path(), {"extract", "odd.mdr", "run", "\"a/b\"", "x\\x7Fy",
                                              "tiny", "\"run\"", "-o", "out"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out,
            "odd.mdr: \"a/b\" as out/a_b.tap and out/a_b.bin\n"
            "odd.mdr: \"x\\x7Fy\" as out/x_y.tap and out/x_y.bin\n"
            "odd.mdr: \"tiny\" as out/tiny.bin\n"
            "  incomplete: record 1 not found\n"
            "  no tape: file header cut short\n"
            "odd.mdr: \"run\" as out/run.tap and out/run.bin\n"
            "  file 5 of the same name was left\n");
  EXPECT_TRUE(TreeFiles(dir_.PathOf("out")) == converted);

  // Only the files named are written.
  const CliOutcome one = RunCli(dir_.path(), {"extract", "odd.mdr", "tiny", "-o", "one"});
  ASSERT_EQ(one.exit_status, 0) << one.err;
  EXPECT_EQ(TreeFiles(dir_.PathOf("one")),
            (std::map<std::string, std::string>{{"tiny.bin", converted.at("tiny.bin")}}));
}

TEST_F(ExtractCommandTest, WritesIntoTheCurrentFolderByDefault) {
  const std::map<std::string, std::string> converted = ConvertedFiles("cart.mdr");
  const CliOutcome run = RunCli(dir_.path(), {"extract", "cart.mdr", "lost"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out,
            "cart.mdr: \"lost\" as lost.tap and lost.bin\n"
            "  incomplete: record 2 not found\n"
            "  damaged: record 1 fails its checksum\n");
  EXPECT_EQ(dir_.List(),
            (std::vector<std::string>{"cart.mdr", "clash.mdr", "lost.bin", "lost.tap", "odd.mdr"}));
  EXPECT_EQ(dir_.Read("lost.tap"), converted.at("lost.tap"));
  EXPECT_EQ(dir_.Read("lost.bin"), converted.at("lost.bin"));
}

TEST_F(ExtractCommandTest, RefusalsWriteNothing) {
  dir_.Write("short.mdr", "not a cartridge");
  std::filesystem::create_directories(dir_.PathOf("out/lost.bin"));
  dir_.Write("out/code.tap", "an earlier file");
  testing::ExpectRefusals(
      dir_.path(),
      {
          {{"extract", "cart.mdr", "run", "nothing"}, "cart.mdr: no file named \"nothing\"\n"},
          {{"extract", "cart.mdr", "ru"}, "cart.mdr: no file named \"ru\"\n"},
          {{"extract", "cart.mdr", "elevenchars"},
           "cart.mdr: no file named \"elevenchars\": a name has at most 10 bytes\n"},
          {{"extract", "cart.mdr", "\"a\\x41\\x42cdefghij\""},
           "cart.mdr: no file named \"a\\x41\\x42cdefghij\": a name has at most 10 bytes\n"},
          {{"extract", "cart.mdr", "-o", "out"},
           "cart.mdr: out/code.tap already exists (--force replaces it)\n"},
          {{"extract", "cart.mdr", "-o", "out", "--force"}, "cart.mdr: out/lost.bin is a folder\n"},
          {{"extract", "clash.mdr", "-o", "new"},
           "clash.mdr: \"a/b\" and \"a_b\" would be written under one file name: a_b.bin\n"},
          {{"extract", "clash.mdr", "run", "RUN", "-o", "new"},
           "clash.mdr: \"RUN\" and \"run\" would be written under one file name: run.bin\n"},
          {{"extract", "cart.mdr", "-o", "cart.mdr/new"},
           "cart.mdr: cannot use the output folder cart.mdr/new (not a directory)\n"},
          {{"extract", "none.mdr"}, "none.mdr: no such file\n"},
          {{"extract", "short.mdr", "run"},
           "short.mdr: not a cartridge image (15 bytes; an image is whole sectors of 543 bytes and "
           "one more byte)\n"},
      });
  testing::ExpectUsageErrors(dir_.path(), {{"extract"}, {"extract", "cart.mdr", "-o"}});
}

TEST_F(ExtractCommandTest, ForceReplacesAnExistingFile) {
  const std::map<std::string, std::string> converted = ConvertedFiles("cart.mdr");
  dir_.Write("code.tap", "an earlier file");
  dir_.Write(".code.tap.kestrel-new", "left by a killed run");
  const CliOutcome run = RunCli(dir_.path(), {"extract", "cart.mdr", "code", "--force"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "cart.mdr: \"code\" as code.tap and code.bin\n");
  EXPECT_EQ(dir_.Read("code.tap"), converted.at("code.tap"));
  EXPECT_EQ(dir_.Read("code.bin"), converted.at("code.bin"));
  EXPECT_FALSE(dir_.Exists(".code.tap.kestrel-new"));
}

TEST_F(ExtractCommandTest, AFolderThatCannotBeWrittenIsTold) {
  std::filesystem::create_directory(dir_.PathOf("out"));
  CliOutcome run;
  {
    const LockedPath locked(dir_.PathOf("out"));
    run = RunCli(dir_.path(), {"extract", "-o", "out", "cart.mdr"});
  }
  EXPECT_EQ(run.exit_status, 1);
  const std::string words = ::geteuid() == 0 ? "operation not permitted" : "permission denied";
  EXPECT_EQ(run.err, "cart.mdr: cannot write out/run.tap (" + words + ")\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(TreeFiles(dir_.PathOf("out")), (std::map<std::string, std::string>{}));
}

}  // namespace
}  // namespace kestrel

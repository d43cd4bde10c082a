// "kestrel list" through the built program: each program of a cartridge is
// listed on standard output under a "#" line naming it, as zmakebas reads it
// back into the program extract writes; other files are named on standard
// error and skipped; a program cut short is listed as far as it exists;
// names not on the cartridge, or not a program's, are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/little_endian.h"
#include "support/cli_process.h"
#include "support/fuse_tools.h"
#include "support/test_support.h"
#include "support/worn_cartridge.h"
#include "syntax/basic_tokens.h"
#include "tape/file_header.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::CliOutcome;
using testing::RunCli;
using testing::TempDir;

// A program of three records whose second is lost, beside a code file.
std::string CutImage() {
  std::vector<BasicLine> lines;
  for (int number = 10; number <= 600; number += 10) {
    // Each line is a 2-byte number, a 2-byte length and 14 bytes: the PRINT token, ten x's in
    // quotes and the line end. That makes 18 bytes a line, so the 60 lines from 10 to 600 come to
    // 1080 bytes.
    lines.push_back(
        BasicLine(number).Keyword(token::kPrint).Text("\"" + std::string(10, 'x') + "\""));
  }
  const std::string program = ProgramFile(BasicProgram(lines), 10);
  // Record 0 takes the first 512 bytes of the program file and the next slice starts at byte 1024,
  // so bytes 512 to 1023 lie on no sector. That gap is the "record 1 not found" the listing
  // reports. The code file is added last, so it is numbered file 2.
  return CartridgeBuilder("cut")
      .SetSectorCount(10)
      .PlaceRecord(0, 0, "cut", program.substr(0, 512), 0x04)
      .PlaceRecord(1, 2, "cut", program.substr(1024), 0x06)
      .AddFile("code", CodeFile(32768, "code"))
      .Build();
}

class ListCommandTest : public ::testing::Test {
 protected:
  // Three images: the worn cartridge for refusals, the cut program, and one holding only a code
  // file and a number array, where nothing can be listed.
  void SetUp() override {
    dir_.Write("cart.mdr", testing::WornCartridge());
    dir_.Write("cut.mdr", CutImage());
    dir_.Write("none.mdr", CartridgeBuilder("none")
                               .SetSectorCount(10)
                               .AddFile("code", CodeFile(32768, "code"))
                               .AddFile("nums", NumberArrayFile('a', {1, 2}))
                               .Build());
  }

  TempDir dir_;
};

TEST_F(ListCommandTest, ZmakebasReadsEachListingBackIntoTheProgramExtractWrites) {
  // The external maker must build the demo cartridge and exit with status 0, or the test stops
  // here.
  ASSERT_EQ(std::system(
                (std::string(KESTREL_MAKE_CARTRIDGE) + " demo " + dir_.PathOf("demo.mdr")).c_str()),
            0);
  const CliOutcome all = RunCli(dir_.path(), {"list", "demo.mdr"});
  ASSERT_EQ(all.exit_status, 0) << all.err;
  EXPECT_EQ(all.err,
            "demo.mdr: \"code\" (file 1) is not a program (bytes): not listed\n"
            "demo.mdr: \"numbers\" (file 2) is not a program (number array): not listed\n"
            "demo.mdr: \"names\" (file 3) is not a program (character array): not listed\n"
            "demo.mdr: \"notes\" (file 4) is not a program (data file): not listed\n"
            "demo.mdr: \"screen\" (file 5) is not a program (bytes): not listed\n");
  // Files 1 to 5 are named only on standard error, so standard output starts with file 6. Its
  // heading has no autostart part, while file 7's does, and a blank line comes before file 7's
  // heading.
  EXPECT_TRUE(all.out.starts_with("# demo.mdr: \"extra\" (file 6)\n1000 PRINT "));
  EXPECT_NE(all.out.find("\n\n# demo.mdr: \"run\" (file 7, autostart line 10)\n10 REM "),
            std::string::npos)
      << all.out;

  // Each program listed alone must appear inside the full listing. extract then writes NAME.bin,
  // whose program bytes follow the file header, with their count read as a little-endian word from
  // the header's program-length field.
  for (const std::string name : {"run", "extra"}) {
    const CliOutcome one = RunCli(dir_.path(), {"list", "demo.mdr", name});
    ASSERT_EQ(one.exit_status, 0) << one.err;
    EXPECT_EQ(one.err, "");
    EXPECT_NE(all.out.find(one.out), std::string::npos) << one.out;
    ASSERT_EQ(RunCli(dir_.path(), {"extract", "demo.mdr", name, "--force"}).exit_status, 0);
    const std::string file = dir_.Read(name + ".bin");
    const std::string program = file.substr(
        file_header::kSize,
        static_cast<size_t>(little_endian::ReadWord(file, file_header::kProgramLength)));

    dir_.Write(name + ".bas", one.out);
    const testing::ToolRun made = testing::Zmakebas(dir_.PathOf(name + ".bas"));
    // Without zmakebas installed, the skip ends the whole test, so the other name is not checked
    // either.
    if (made.missing) GTEST_SKIP() << made.error;
    ASSERT_TRUE(made.ok()) << made.error;
    // zmakebas, given the listing text, must rebuild exactly the program bytes extract wrote.
    EXPECT_EQ(made.output, program) << one.out;
  }
}

TEST_F(ListCommandTest, AProgramCutShortIsListedAsFarAsItExists) {
  const CliOutcome run = RunCli(dir_.path(), {"list", "cut.mdr"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "cut.mdr: \"code\" (file 2) is not a program (bytes): not listed\n");
  EXPECT_TRUE(
      run.out.starts_with("# cut.mdr: \"cut\" (file 1, autostart line 10)\n"
                          "#  incomplete: record 1 not found\n"
                          "10 PRINT \"xxxxxxxxxx\"\n"))
      << run.out;
  // Record 0 holds 503 bytes of the program: 27 lines of 18 bytes, and 17
  // bytes of line 280.
  EXPECT_TRUE(
      run.out.ends_with("\n270 PRINT \"xxxxxxxxxx\"\n"
                        "# the program is cut short: line 280 lacks 1 of its 14 bytes\n"))
      << run.out;
}

TEST_F(ListCommandTest, ACartridgeWithNoProgramSaysSo) {
  const CliOutcome run = RunCli(dir_.path(), {"list", "none.mdr"});
  // Finding no program is not a failure: the exit status is 0 and standard output stays empty.
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "none.mdr: \"code\" (file 1) is not a program (bytes): not listed\n"
            "none.mdr: \"nums\" (file 2) is not a program (number array): not listed\n"
            "none.mdr: no program on the cartridge\n");
}

TEST_F(ListCommandTest, RefusalsListNothing) {
  dir_.Write("short.mdr", "not a cartridge");
  // short.mdr's 15 bytes are not 543 times a whole count of sectors plus one, so it is refused as
  // an image.
  testing::ExpectRefusals(
      dir_.path(),
      {
          {{"list", "cart.mdr", "run", "nothing"}, "cart.mdr: no file named \"nothing\"\n"},
          {{"list", "cart.mdr", "run", "code"}, "cart.mdr: \"code\" is not a program (bytes)\n"},
          {{"list", "cart.mdr", "elevenchars"},
           "cart.mdr: no file named \"elevenchars\": a name has at most 10 bytes\n"},
          {{"list", "missing.mdr"}, "missing.mdr: no such file\n"},
          {{"list", "short.mdr"},
           "short.mdr: not a cartridge image (15 bytes; an image is whole sectors of 543 bytes and "
           "one more byte)\n"},
      });
  // list takes no --force, so passing it is a usage error, as is giving no image at all.
  testing::ExpectUsageErrors(dir_.path(), {{"list"}, {"list", "cart.mdr", "--force"}});
}

}  // namespace
}  // namespace kestrel

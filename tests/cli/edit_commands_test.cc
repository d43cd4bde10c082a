// "kestrel label", "kestrel autostart" and "kestrel format" through the built
// program: on a worn cartridge only the sectors a change concerns differ,
// libspectrum finds every checksum written sound and the damage as before,
// check and convert read the same files; every refusal leaves the folder
// byte for byte as it was; the image is written aside under one fixed name
// and renamed into place, keeping its permissions; a formatted cartridge is
// what pack leaves free.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/cli_process.h"
#include "support/folder_tree.h"
#include "support/libspectrum_reader.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_support.h"
#include "support/worn_cartridge.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::ChangedSectors;
using testing::CliOutcome;
using testing::kSector;
using testing::RunCli;
using testing::SameBytes;
using testing::TapeOf;
using testing::TempDir;
using testing::TreeFiles;

// The BASIC of the worn cartridge's program "run", which is used to build its expected tape.
const std::string& kBasic = testing::WornProgramBasic();

// The worn cartridge.
std::string WornImage() { return testing::WornCartridge(); }

class EditCommandsTest : public ::testing::Test {
 protected:
  // Every test starts from a fresh copy of the worn cartridge.
  void SetUp() override { dir_.Write("cart.mdr", WornImage()); }

  // What check says and the files convert writes, for the image as it is.
  std::string Check() { return RunCli(dir_.path(), {"check", "cart.mdr"}).out; }
  std::map<std::string, std::string> Converted() {
    const CliOutcome run = RunCli(dir_.path(), {"convert", "-o", "out", "cart.mdr"});
    // Exit status 1 comes from the incomplete file "lost". The output folder is removed after
    // reading, so the next call starts empty.
    EXPECT_EQ(run.exit_status, 1) << run.err;  // "lost" is incomplete
    std::map<std::string, std::string> files = TreeFiles(dir_.PathOf("out"));
    std::filesystem::remove_all(dir_.PathOf("out"));
    return files;
  }

  TempDir dir_;
};

TEST_F(EditCommandsTest, LabelRewritesEveryHeaderAndNothingElse) {
  const std::string before = dir_.Read("cart.mdr");
  const std::vector<int> verdicts = testing::LibspectrumVerdicts(dir_, "cart.mdr");
  if (!verdicts.empty()) {
    // Verdicts are empty when libspectrum cannot be run; the check is then skipped.
    ASSERT_EQ(verdicts.at(6), 3);  // sector 6: its data checksum fails
  }
  const std::string checked = Check();
  const std::map<std::string, std::string> converted = Converted();

  const CliOutcome run = RunCli(dir_.path(), {"label", "cart.mdr", "bench"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The label goes into every sector's header, all 20 of them.
  EXPECT_EQ(run.out, "cart.mdr: named \"bench\", 20 sectors written\n");
  EXPECT_EQ(run.err, "");
  // After success, the file written aside has been renamed away.
  EXPECT_FALSE(dir_.Exists(".cart.mdr.kestrel-new"));
  const std::string after = dir_.Read("cart.mdr");
  ASSERT_EQ(after.size(), before.size());
  for (size_t at = 0; at < after.size(); ++at) {
    const size_t in_sector = at % kSector;
    // Bytes 4-14 of each sector hold the name and the header checksum, so they may change. The
    // last byte of the image, the write-protect flag, must not.
    if (at + 1 < after.size() && in_sector >= 4 && in_sector <= 14) continue;
    ASSERT_EQ(after[at], before[at]) << "byte " << at;
  }
  std::string renamed = checked;
  // Six characters, the quoted old name, are swapped for the new one.
  renamed.replace(renamed.find("\"work\""), 6, "\"bench\"");
  EXPECT_EQ(Check(), renamed);
  // The catalogue names the cartridge; every other file is as it was.
  std::map<std::string, std::string> relabelled = converted;
  std::string& catalogue = relabelled.at("cart/catalog.txt");
  // The catalogue pads the name to 10 characters between asterisks, 12 characters in all.
  catalogue.replace(catalogue.find("*work      *"), 12, "*bench     *");
  EXPECT_TRUE(Converted() == relabelled);
  // Everything but the libspectrum comparison has been checked before this skip.
  if (testing::MdrChecksumsPath().empty()) GTEST_SKIP() << testing::kLibspectrumHint;
  EXPECT_EQ(testing::LibspectrumVerdicts(dir_, "cart.mdr"), verdicts);
}

TEST_F(EditCommandsTest, AutostartRewritesOnlyTheProgramsFirstSector) {
  const std::string before = dir_.Read("cart.mdr");
  const std::vector<int> verdicts = testing::LibspectrumVerdicts(dir_, "cart.mdr");
  const std::string checked = Check();
  struct Case {
    std::string line;
    int parameter;  // the tape header's parameter 1
    std::string out;
  };
  // "none" stores 0xFFFF, leading zeros are read away, and 0 is a valid line.
  const Case cases[] = {
      {"9999", 9999, "cart.mdr: autostart of \"run\" at line 9999, 1 sector written\n"},
      {"none", 0xFFFF, "cart.mdr: autostart of \"run\" none, 1 sector written\n"},
      {"0", 0, "cart.mdr: autostart of \"run\" at line 0, 1 sector written\n"},
      {"00042", 42, "cart.mdr: autostart of \"run\" at line 42, 1 sector written\n"},
  };
  // The cases run one after another on the same image, and each is compared with the image from
  // before the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CliOutcome run = RunCli(dir_.path(), {"autostart", "cart.mdr", "run", c.line});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    const std::string after = dir_.Read("cart.mdr");
    // Only sector 0, the program's first sector, differs.
    EXPECT_EQ(ChangedSectors(before, after), std::set<size_t>{0});
    // The autostart line is the little-endian word at bytes 37-38, inside sector 0.
    EXPECT_EQ(static_cast<uint8_t>(after[37]) + 256 * static_cast<uint8_t>(after[38]), c.parameter);
    EXPECT_EQ(Check(), checked);
    const std::map<std::string, std::string> files = Converted();
    // The converted tape header must carry the new autostart parameter.
    EXPECT_TRUE(SameBytes(files.at("cart/1 run.tap"),
                          TapeOf(0, "run", kBasic, c.parameter, static_cast<int>(kBasic.size()))));
    if (!testing::MdrChecksumsPath().empty()) {
      EXPECT_EQ(testing::LibspectrumVerdicts(dir_, "cart.mdr"), verdicts);
    }
  }
}

TEST_F(EditCommandsTest, RefusalsLeaveEveryFileAsItWas) {
  std::string header_damaged = WornImage();
  // Flipping one bit of byte 14 breaks sector 12's header checksum. The refusal names the sector
  // by place (12) and by number (8).
  header_damaged[12 * kSector + 14] ^= 0x01;
  dir_.Write("scratched.mdr", header_damaged);
  std::string protected_image = WornImage();
  // A last byte of 1 marks the cartridge write-protected.
  protected_image.back() = '\x01';
  dir_.Write("locked.mdr", protected_image);
  dir_.Write("short.mdr", "not a cartridge");
  // Each entry pairs a command with the one message it must print when refused. "010000" is 10000,
  // and a 12-digit line is still called out of range rather than failing.
  testing::ExpectRefusals(
      dir_.path(),
      {
          {{"label", "cart.mdr", "elevenchars"},
           "cart.mdr: a cartridge's name has at most 10 characters, \"elevenchars\" has 11\n"},
          {{"label", "scratched.mdr", "bench", "--backup"},
           "scratched.mdr: sector 12 (number 8) has a header checksum that fails; it is not "
           "rewritten\n"},
          {{"label", "locked.mdr", "bench"},
           "locked.mdr: write-protected (its last byte is 1); --force changes it all the same\n"},
          {{"label", "none.mdr", "bench"}, "none.mdr: no such file\n"},
          {{"autostart", "cart.mdr", "nothing", "10"}, "cart.mdr: no file named \"nothing\"\n"},
          {{"autostart", "cart.mdr", "code", "10"}, "cart.mdr: \"code\" is not a program\n"},
          {{"autostart", "cart.mdr", "lost", "none"}, "cart.mdr: \"lost\" is not a program\n"},
          {{"autostart", "cart.mdr", "run", "010000"},
           "cart.mdr: line 010000 for \"run\" is out of range 0-9999\n"},
          {{"autostart", "cart.mdr", "run", "10000"},
           "cart.mdr: line 10000 for \"run\" is out of range 0-9999\n"},
          {{"autostart", "cart.mdr", "run", "123456789012"},
           "cart.mdr: line 123456789012 for \"run\" is out of range 0-9999\n"},
          {{"autostart", "locked.mdr", "run", "20", "--backup"},
           "locked.mdr: write-protected (its last byte is 1); --force changes it all the same\n"},
          {{"format", "cart.mdr"}, "cart.mdr: already exists (--force replaces it)\n"},
          {{"format", "new.mdr", "--sectors", "9"},
           "new.mdr: 9 sectors: a cartridge has 10 to 254\n"},
          {{"format", "new.mdr", "--sectors", "255"},
           "new.mdr: 255 sectors: a cartridge has 10 to 254\n"},
          {{"format", "new.mdr", "--label", "elevenchars"},
           "new.mdr: a cartridge's name has at most 10 characters, \"elevenchars\" has 11\n"},
      });
  // Usage errors: a word that is no line, missing words.
  testing::ExpectUsageErrors(dir_.path(), {
                                              {"autostart", "cart.mdr", "run", "ten"},
                                              {"autostart", "cart.mdr", "run"},
                                              {"label", "cart.mdr"},
                                              {"format"},
                                              {"format", "new.mdr", "--sectors", "many"},
                                          });
}

TEST_F(EditCommandsTest, WrittenAsideUnderOneNameWithBackupAndForce) {
  std::string locked = WornImage();
  // Any nonzero last byte is write protection, here 0xFF, so the edit needs "--force".
  locked.back() = '\xFF';
  dir_.Write("cart.mdr", locked);
  // What a killed run left is replaced, never renamed into place as it was.
  dir_.Write(".cart.mdr.kestrel-new", "left by a killed run");
  // Unusual permissions let the test see that they survive the rename.
  std::filesystem::permissions(dir_.PathOf("cart.mdr"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
  const CliOutcome run =
      RunCli(dir_.path(), {"autostart", "--backup", "--force", "cart.mdr", "run", "20"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Only the image and its backup remain; the stale aside file was overwritten and renamed.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"cart.mdr", "cart.mdr.bak"}));
  EXPECT_EQ(dir_.Read("cart.mdr.bak"), locked);
  // Changed in place, the image keeps its permissions.
  EXPECT_EQ(std::filesystem::status(dir_.PathOf("cart.mdr")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string after = dir_.Read("cart.mdr");
  EXPECT_EQ(ChangedSectors(locked, after), std::set<size_t>{0});
  // "--force" edits the image but leaves its write-protect byte as it was.
  EXPECT_EQ(after.back(), '\xFF');
  // A second backup replaces the first.
  ASSERT_EQ(RunCli(dir_.path(), {"label", "cart.mdr", "x", "--backup", "--force"}).exit_status, 0);
  EXPECT_EQ(dir_.Read("cart.mdr.bak"), after);
}

TEST_F(EditCommandsTest, FormatIsWhatPackLeavesFree) {
  // One 1000-byte code file packed onto a cartridge labelled "blank" is expected to use two
  // sectors.
  dir_.Write("one.tap", TapeOf(3, "one", std::string(1000, 'x'), 32768, 0));
  ASSERT_EQ(
      RunCli(dir_.path(), {"pack", "-o", "packed.mdr", "--label", "blank", "one.tap"}).exit_status,
      0);
  const CliOutcome run = RunCli(dir_.path(), {"format", "blank.mdr"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Without "--sectors", format writes 254 sectors. The expected match with the packed image shows
  // the label comes from the file name "blank".
  EXPECT_EQ(run.out, "blank.mdr: formatted, 254 sectors\n");
  const std::string packed = dir_.Read("packed.mdr");
  const std::string formatted = dir_.Read("blank.mdr");
  ASSERT_EQ(formatted.size(), packed.size());
  EXPECT_EQ(ChangedSectors(packed, formatted).size(), 2u);  // the two that hold "one"
  // A fresh cartridge is not write-protected.
  EXPECT_EQ(formatted.back(), 0);
  if (!testing::MdrChecksumsPath().empty()) {
    // A verdict of 0 for all 254 sectors means every checksum was written sound.
    EXPECT_EQ(testing::LibspectrumVerdicts(dir_, "blank.mdr"), std::vector<int>(254, 0));
  }

  // Fewer sectors, a label of its own, over an existing file with --force.
  const CliOutcome small =
      RunCli(dir_.path(), {"format", "--force", "--sectors", "10", "--label", "tiny", "cart.mdr"});
  ASSERT_EQ(small.exit_status, 0) << small.err;
  const std::string image = dir_.Read("cart.mdr");
  // Ten sectors of kSector bytes, plus the write-protect byte.
  ASSERT_EQ(image.size(), 10 * kSector + 1);
  // Bytes 4-13 of sector 0 hold the label, padded with spaces to 10.
  EXPECT_EQ(image.substr(4, 10), "tiny      ");
  // Sector numbers count down, from 10 in the first sector to 1 in the last.
  EXPECT_EQ(static_cast<uint8_t>(image[1]), 10);
  EXPECT_EQ(static_cast<uint8_t>(image[9 * kSector + 1]), 1);
  const CliOutcome checked = RunCli(dir_.path(), {"check", "cart.mdr"});
  EXPECT_EQ(checked.exit_status, 0) << checked.out;
  // The check output shows all 10 sectors free, with none damaged.
  EXPECT_NE(checked.out.find("  sectors: 0 used, 10 free, 0 formatting marks, 0 damaged\n"),
            std::string::npos)
      << checked.out;
}

}  // namespace
}  // namespace kestrel

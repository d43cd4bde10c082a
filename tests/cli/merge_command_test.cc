// "kestrel merge" through the built program: two damaged dumps merged into
// the best image with the text and JSON reports, one sound dump merged into
// itself, refusals that write nothing, --force, and usage errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/cli_process.h"
#include "support/same_bytes.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using nlohmann::json;
using testing::CliOutcome;
using testing::kSector;
using testing::RunCli;
using testing::SameBytes;
using testing::TempDir;

// Twelve sectors, numbered 12 down to 1: "run" (a code file of 600 bytes)
// in 0-1, "notes" (a data file of 1101 bytes) in 2-4, the rest free.
std::string Original() {
  // The cartridge name "rescue" is quoted by every expected report and by the refusal about
  // another cartridge, and the two file sizes decide which sectors hold "run" and "notes", so
  // changing them moves the sectors the fixture spoils.
  return CartridgeBuilder("rescue")
      .SetSectorCount(12)
      .AddFile("run", CodeFile(32768, std::string(591, 'r')))
      .AddFile("notes", DataFile("N" + std::string(1100, 'n')))
      .Build();
}

// `position` is a sector's index in the image, not its number, and `within` stays below kSector,
// so the change stays inside that sector. XOR with a nonzero value always changes the byte, and a
// second call restores it. For example, position 3 and within 100 change byte 3 * kSector + 100.
void SpoilByte(std::string& image, int position, size_t within) {
  image[static_cast<size_t>(position) * kSector + within] ^= 0x5A;
}

// Each test gets a fresh folder holding the two damaged dumps, plus the bytes they were made from
// so that results can be compared against them.
class MergeCommandTest : public ::testing::Test {
 protected:
  // a.mdr: the data of sectors 1 and 3 (numbers 11 and 9) spoiled. b.mdr:
  // read from sector 4 on, sector 3's header spoiled. Number 9 has no sound
  // copy: record 1 of "notes".
  void SetUp() override {
    original_ = Original();
    a_ = original_;
    // Index i holds number 12 - i, so index 1 is number 11. Offset 100 falls in that sector's
    // data, as the comment above says.
    SpoilByte(a_, 1, 100);
    SpoilByte(a_, 3, 100);
    std::string b = original_;
    // Offset 6 falls in the sector's header, so b loses sector 9's number rather than its data.
    SpoilByte(b, 3, 6);
    const size_t split = 4 * kSector;
    // The image's last byte is kept last, and the whole sectors are rotated. With 12 sectors, the
    // eight from index 4 on come first, then indices 0-3, then the final byte. This makes b a dump
    // read from another point of the loop, so the merge must match sectors by number rather than
    // by position.
    b_ = b.substr(split, b.size() - 1 - split) + b.substr(0, split) + b.back();
    dir_.Write("a.mdr", a_);
    dir_.Write("b.mdr", b_);
  }
  // Prepends the subcommand and runs the built program with the temporary folder as its working
  // folder.
  CliOutcome Merge(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"merge"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(dir_.path(), all);
  }
  // The original with a.mdr's copy of sector 3, the only one whose number
  // reads.
  std::string Best() const {
    std::string best = original_;
    // Number 11 is sound in b, so the best image keeps its original bytes. Only index 3 (number 9)
    // carries a's spoiled data, because b's copy has no readable number.
    best.replace(3 * kSector, kSector, a_.substr(3 * kSector, kSector));
    return best;
  }

  TempDir dir_;
  std::string original_, a_, b_;
};

// Exit status 1 comes with a written image: one sector stays unresolved. Where both copies are
// sound, dump 1 is taken (1-8, 10, 12); dump 2 supplies only 11. Sector 9 is listed as taken from
// dump 1 even though that copy is damaged.
TEST_F(MergeCommandTest, TakesEverySoundCopyAndNamesWhatIsLost) {
  const CliOutcome run = Merge({"a.mdr", "b.mdr", "-o", "best.mdr"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "best.mdr: 2 dumps of \"rescue\" merged, 12 sectors, 1 unresolved\n"
            "  dump 1 a.mdr: 10 sound, 2 damaged, 0 missing\n"
            "    sound: 1-8, 10, 12\n"
            "    damaged: 9, 11\n"
            "  dump 2 b.mdr: 11 sound, 0 damaged, 1 missing, 1 unreadable header\n"
            "    sound: 1-8, 10-12\n"
            "    missing: 9\n"
            "  taken from dump 1 a.mdr: 1-10, 12\n"
            "  taken from dump 2 b.mdr: 11\n"
            "  unresolved sector 9 (dump 1's copy): record 1 of file 2 \"notes\"\n"
            "  files: 2\n"
            "    1 \"run\": complete (records without a sound copy: 1) before, complete after\n"
            "    2 \"notes\": complete (records without a sound copy: 1) before, complete "
            "(records without a sound copy: 1) after\n");
  // The image is written, and neither input dump is changed by the merge.
  EXPECT_TRUE(SameBytes(dir_.Read("best.mdr"), Best()));
  EXPECT_TRUE(SameBytes(dir_.Read("a.mdr"), a_));
  EXPECT_TRUE(SameBytes(dir_.Read("b.mdr"), b_));
}

TEST_F(MergeCommandTest, JsonReportHoldsTheSameFacts) {
  const CliOutcome run = Merge({"--json", "a.mdr", "b.mdr", "-o", "best.mdr"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["image"], "best.mdr");
  EXPECT_EQ(report["cartridge_name"], "rescue");
  EXPECT_EQ(report["sector_count"], 12);
  EXPECT_EQ(report["write_protect_byte"], 0);
  // The "sound", "damaged" and "missing" arrays list sector numbers in ascending order, matching
  // the ranges in the text report.
  ASSERT_EQ(report["dumps"].size(), 2u);
  EXPECT_EQ(report["dumps"][0], json::parse(R"({"dump": 1, "image": "a.mdr",
      "sound": [1, 2, 3, 4, 5, 6, 7, 8, 10, 12], "damaged": [9, 11], "missing": [],
      "unreadable_headers": 0})"));
  EXPECT_EQ(report["dumps"][1]["missing"], json::array({9}));
  ASSERT_EQ(report["sectors"].size(), 12u);
  // "sectors" follows the image's positions: entry 0 is number 12, entry 1 is number 11 (taken
  // from dump 2), and entry 3 is number 9, whose chosen copy is not sound.
  EXPECT_EQ(report["sectors"][0], json::parse(R"({"number": 12, "dump": 1, "sound": true})"));
  EXPECT_EQ(report["sectors"][1], json::parse(R"({"number": 11, "dump": 2, "sound": true})"));
  EXPECT_EQ(report["sectors"][3], json::parse(R"({"number": 9, "dump": 1, "sound": false})"));
  EXPECT_EQ(report["disagreements"], json::array());
  // The file is given both by its name and by its ten stored name bytes.
  EXPECT_EQ(report["unresolved"], json::parse(R"([{"number": 9, "dump": 1, "record": 1,
      "file": {"number": 2, "name": "notes",
               "name_bytes": [110, 111, 116, 101, 115, 32, 32, 32, 32, 32]}}])"));
  ASSERT_EQ(report["files"].size(), 2u);
  EXPECT_EQ(report["files"][1]["before"], json::parse(R"({"number": 2, "complete": true,
      "records_without_sound_copy": [1]})"));
  EXPECT_EQ(report["files"][0]["after"]["records_without_sound_copy"], json::array());
  // No file becomes incomplete: the record of "notes" without a sound copy is still counted as
  // present, both before and after.
  EXPECT_EQ(report["summary"], json::parse(R"({"sectors": 12, "unresolved": 1,
      "disagreements": 0, "incomplete_files_before": 0, "incomplete_files_after": 0})"));
}

// With a single sound dump nothing is unresolved, so the exit status is 0 and the output equals
// the input byte for byte. Only the first report line is checked.
TEST_F(MergeCommandTest, OneSoundDumpMergesIntoItself) {
  dir_.Write("sound.mdr", original_);
  const CliOutcome run = Merge({"sound.mdr", "-o", "copy.mdr"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(
      run.out.starts_with("copy.mdr: 1 dump of \"rescue\" merged, 12 sectors, "
                          "0 unresolved\n"))
      << run.out;
  EXPECT_TRUE(SameBytes(dir_.Read("copy.mdr"), original_));
}

TEST_F(MergeCommandTest, ForceReplacesAnExistingOutput) {
  dir_.Write("best.mdr", "old");
  const CliOutcome run = Merge({"a.mdr", "b.mdr", "-o", "best.mdr", "--force"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_TRUE(SameBytes(dir_.Read("best.mdr"), Best()));
  // The folder listing also shows that no temporary file is left beside the replaced output.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"a.mdr", "b.mdr", "best.mdr"}));
}

TEST_F(MergeCommandTest, RefusalsWriteNothing) {
  dir_.Write("other.mdr",
             CartridgeBuilder("other").SetSectorCount(12).AddFile("x", CodeFile(1, "x")).Build());
  dir_.Write("old.mdr", "old");
  dir_.Write("short.mdr", "not a cartridge");
  // A hard link makes link.mdr the same file as a.mdr under another name. The refusal names a.mdr,
  // so the check goes by file identity, not by the path given, and --force does not override it.
  ASSERT_EQ(::link(dir_.PathOf("a.mdr").c_str(), dir_.PathOf("link.mdr").c_str()), 0);
  // Each entry pairs the full argument list with the exact error text. The mismatched cartridge is
  // placed between the two good dumps, and it is the one named in the error.
  testing::ExpectRefusals(
      dir_.path(),
      {
          {{"merge", "a.mdr", "other.mdr", "b.mdr", "-o", "best.mdr"},
           "other.mdr: a dump of another cartridge (the other dumps are of \"rescue\"); nothing "
           "written\n"},
          {{"merge", "a.mdr", "-o", "old.mdr"}, "old.mdr: already exists (--force replaces it)\n"},
          {{"merge", "a.mdr", "b.mdr", "-o", "b.mdr", "--force"},
           "b.mdr: is b.mdr, one of the dumps being merged\n"},
          {{"merge", "a.mdr", "b.mdr", "-o", "link.mdr", "--force"},
           "link.mdr: is a.mdr, one of the dumps being merged\n"},
          {{"merge", "a.mdr", "none.mdr", "-o", "best.mdr"}, "none.mdr: no such file\n"},
          {{"merge", "short.mdr", "-o", "best.mdr"},
           "short.mdr: not a cartridge image (15 bytes; an image is whole sectors of 543 bytes "
           "and one more byte)\n"},
      });
  // These are a merge without -o, one without any dump, and one with an empty output name.
  testing::ExpectUsageErrors(
      dir_.path(), {{"merge", "a.mdr"}, {"merge", "-o", "best.mdr"}, {"merge", "a.mdr", "-o", ""}});
}

}  // namespace
}  // namespace kestrel

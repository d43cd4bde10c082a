// Extraction through whole runs of the program: each cartridge file is copied
// record by record, in record order, into "FILE n.txt" in the work directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/same_bytes.h"
#include "support/test_bytes.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::kSector;
using testing::Padded;
using testing::RecordZeroNames;
using testing::RunInFolder;
using testing::RunOutcome;
using testing::SameBytes;
using testing::ScreenText;
using testing::TempDir;

// Record data: bytes of every value, different for each seed. The first byte
// is a letter, so a file that starts with it is a data file (no 9-byte header).
std::string Bytes(size_t size, int seed) {
  // Equal size and seed always give equal bytes, so a test can rebuild what it expects; records of
  // one file get different seeds so that a record taken out of order shows up as a byte mismatch.
  return testing::PatternBytes({.step = 37, .seed_step = 11, .offset = 5, .first = 'A'}, size,
                               seed);
}

// Output numbering starts at 1, and the path is relative to the TempDir, inside the tap&data work
// directory.
std::string ExtractedName(int index) { return "tap&data/FILE " + std::to_string(index) + ".txt"; }

// The files "FILE n.txt" that a run left in the work directory.
std::vector<std::string> ExtractedFiles(const TempDir& dir) {
  std::vector<std::string> files;
  for (const std::string& name : dir.List("tap&data")) {
    // Only names starting with FILE are counted, so anything else the run leaves in tap&data does
    // not change the file counts checked below.
    if (name.starts_with("FILE")) files.push_back(name);
  }
  return files;
}

// Runs the program on `image` as "cart.mdr" with the menu choice; the run
// must reach its normal end.
void RunOn(const TempDir& dir, const std::string& image, std::string_view choice = "2") {
  dir.Write("cart.mdr", image);
  // The run reads three input lines: the menu choice, the image name without its .mdr suffix, and
  // an empty line.
  const RunOutcome outcome = RunInFolder(dir.path(), std::string(choice) + "\ncart\n\n");
  // Google Test builds the streamed message only when the assertion fails, so `failure` is
  // dereferenced only when it holds a value.
  ASSERT_FALSE(outcome.failure) << "failed with code " << outcome.failure->code() << "\n"
                                << ScreenText(outcome);
  // DONE! marks the normal end; a run stopped early prints FINE instead, so those runs cannot use
  // RunOn.
  ASSERT_NE(ScreenText(outcome).find("DONE!"), std::string::npos) << ScreenText(outcome);
}

// Every file of the image, found by its record 0, holds exactly its contents.
void ExpectFilesExtracted(const TempDir& dir, const std::string& image,
                          const std::map<std::string, std::string>& contents_by_name) {
  // The n-th record 0 in image order must land in FILE n.txt; the map's own alphabetical order
  // plays no part, and `at` throws if a name found in the image is not a key.
  const std::vector<std::string> order = RecordZeroNames(image);
  ASSERT_EQ(order.size(), contents_by_name.size());
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_TRUE(
        SameBytes(dir.Read(ExtractedName(static_cast<int>(i) + 1)), contents_by_name.at(order[i])));
  }
  // Catches output files beyond those the image's record 0s account for.
  EXPECT_EQ(ExtractedFiles(dir).size(), order.size());
}

TEST(FileExtractionTest, RecordsInAscendingSectorsMakeTheWholeFile) {
  TempDir dir;
  // A program of 1,300 bytes: records of 512, 512 and 276 bytes.
  const std::string program = ProgramFile(Bytes(1291, 1), 10);
  const std::string code = CodeFile(32768, Bytes(600, 2));
  const std::string image =
      CartridgeBuilder("cart").AddFile("prog", program).AddFile("code", code).Build();
  ASSERT_NO_FATAL_FAILURE(RunOn(dir, image));
  // 1291 data bytes plus ProgramFile's 9 give 1300; the 512, 512 and 276 split relies on that
  // total.
  ASSERT_EQ(program.size(), 1300u);
  // Without scrambling, output numbers follow the order of the AddFile calls.
  EXPECT_TRUE(SameBytes(dir.Read("tap&data/FILE 1.txt"), program));
  EXPECT_TRUE(SameBytes(dir.Read("tap&data/FILE 2.txt"), code));
}

TEST(FileExtractionTest, ScrambledRecordsAreGatheredInRecordOrder) {
  const std::map<std::string, std::string> files = {
      {Padded("prog"), ProgramFile(Bytes(1291, 3), 10)},
      {Padded("code"), CodeFile(16384, Bytes(6912, 4))},
      {Padded("text"), Bytes(5000, 5)},
      {Padded("one"), Bytes(100, 6)},
  };
  // Each seed gives another sector layout, and each gets a fresh TempDir, so outputs from one seed
  // cannot satisfy the next.
  for (uint32_t seed : {1u, 7u, 42u, 1982u}) {
    SCOPED_TRACE(seed);
    TempDir dir;
    CartridgeBuilder builder("cart");
    // The map hands files over in key order; only record 0 order decides the output numbers.
    for (const auto& [name, contents] : files) builder.AddFile(name, contents);
    const std::string image = builder.Scramble(seed).Build();
    ASSERT_NO_FATAL_FAILURE(RunOn(dir, image));
    ExpectFilesExtracted(dir, image, files);
  }
}

// Records placed by hand into chosen sectors; every case's file is "prog".
TEST(FileExtractionTest, GatheringFollowsRecordNumbersAndExactNames) {
  const std::string r0 = Bytes(512, 0);
  // The seeds 7, 8 and 9 give bytes the same size as r1, r2 and r0 but different, so the output
  // shows which copy was chosen.
  const std::string r0_again = Bytes(512, 9);
  const std::string r1 = Bytes(512, 1);
  const std::string r1_other = Bytes(512, 7);
  const std::string r2 = Bytes(300, 2);
  const std::string r2_other = Bytes(300, 8);
  const std::string r3 = Bytes(100, 3);
  // One record that PlaceRecord writes: its sector index, record number, name and data.
  struct Placed {
    int sector;
    int number;
    std::string name;
    std::string data;
  };
  struct Case {
    std::string what;
    std::vector<Placed> records;
    std::vector<std::string> files;  // FILE 1.txt, FILE 2.txt, ...
    std::vector<int> damaged = {};   // sectors whose data checksum fails
  };
  const std::string prog = "prog";
  // The fourth and fifth cases place the same records. With every sector sound, sector 1's
  // r2_other wins by image order. With sectors 1 and 3 damaged, record 1 is taken from sector 2,
  // and the search for record 2 meets sector 3 first, so its r2 is kept.
  const Case cases[] = {
      {"record 2 lies before record 1, record 1 before record 0",
       {{0, 2, prog, r2}, {3, 1, prog, r1}, {5, 0, prog, r0}},
       {r0 + r1 + r2}},
      {"records 0, 1 and 3: the gap ends the file",
       {{0, 0, prog, r0}, {1, 1, prog, r1}, {2, 3, prog, r3}},
       {r0 + r1}},
      {"a duplicate record 1: the first sector wins",
       {{0, 0, prog, r0}, {1, 1, prog, r1}, {2, 1, prog, r1_other}, {3, 2, prog, r2}},
       {r0 + r1 + r2}},
      {"two sound copies: the first in image order wins",
       {{0, 0, prog, r0}, {1, 2, prog, r2_other}, {2, 1, prog, r1}, {3, 2, prog, r2}},
       {r0 + r1 + r2_other}},
      {"no sound copy: the first sector met while its number is sought",
       {{0, 0, prog, r0}, {1, 2, prog, r2_other}, {2, 1, prog, r1}, {3, 2, prog, r2}},
       {r0 + r1 + r2},
       {1, 3}},
      {"no sound copy: record 1 is sought from the first sector, wherever record 0 lies",
       {{1, 1, prog, r1_other}, {5, 0, prog, r0}, {7, 1, prog, r1}},
       {r0 + r1_other},
       {1, 7}},
      {"a damaged copy before its sound copy: the sound one wins",
       {{0, 0, prog, r0},
        {1, 1, prog, r1_other},
        {2, 2, prog, r2_other},
        {3, 1, prog, r1},
        {4, 2, prog, r2}},
       {r0 + r1 + r2},
       {1, 2}},
      {"a duplicate record 0 is a file of its own with the same further records",
       {{0, 0, prog, r0}, {1, 1, prog, r1}, {2, 0, prog, r0_again}, {3, 2, prog, r2}},
       {r0 + r1 + r2, r0_again + r1 + r2}},
      {"names differing in letter case or in the trailing byte are other files",
       {{0, 0, prog, r0},
        {1, 1, "PROG", r1_other},
        {2, 1, "Prog", r1_other},
        {3, 1, "prog     x", r1_other},
        {4, 1, std::string("prog     \0", 10), r1_other},
        {5, 1, "prog      ", r1},
        {6, 2, "prog     x", r2_other}},
       {r0 + r1}},
      {"a sector of record length 0 is no record, whatever its number and name",
       {{0, 0, prog, r0}, {1, 1, prog, ""}, {2, 1, prog, r1}},
       {r0 + r1}},
      {"a single record", {{7, 0, prog, r3}}, {r3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CartridgeBuilder builder("cart");
    // Only placed records exist, because no AddFile is called, so each case sets the whole sector
    // layout.
    for (const Placed& p : c.records) builder.PlaceRecord(p.sector, p.number, p.name, p.data);
    for (const int sector : c.damaged) builder.DamageSector(sector);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(RunOn(dir, builder.Build()));
    // The count is checked fatally first, so no file is read when the case already produced the
    // wrong number of them.
    ASSERT_EQ(ExtractedFiles(dir).size(), c.files.size());
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_TRUE(SameBytes(dir.Read(ExtractedName(static_cast<int>(i) + 1)), c.files[i]))
          << "FILE " << i + 1;
    }
  }
}

// Choice 1 keeps record 0 only, while choice 2 gathers every record, even though the records sit
// in sectors 0, 2 and 1.
TEST(FileExtractionTest, CatalogueModeKeepsRecordZeroOnly) {
  const std::string r0 = Bytes(512, 0);
  const std::string r1 = Bytes(512, 1);
  const std::string r2 = Bytes(40, 2);
  // Sector 3 starts a second file whose name is cut off by the end of the
  // image: the run ends there with "FINE" and leaves the work directory, so
  // what it extracted can be looked at.
  std::string image = CartridgeBuilder("cart")
                          .SetSectorCount(4)
                          .SetTrailingByte(std::nullopt)
                          .PlaceRecord(0, 0, "prog", r0)
                          .PlaceRecord(1, 2, "prog", r2)
                          .PlaceRecord(2, 1, "prog", r1)
                          .PlaceRecord(3, 0, "next", Bytes(10, 3))
                          .Build();
  // Keeps sectors 0 to 2 whole and the first 25 bytes of sector 3; the short-image test calls a
  // cut at that offset one inside the record name.
  image.resize(3 * kSector + 25);
  for (const auto& [choice, expected] :
       {std::pair<std::string_view, std::string>{"1", r0}, {"2", r0 + r1 + r2}}) {
    SCOPED_TRACE(choice);
    TempDir dir;
    dir.Write("cart.mdr", image);
    // RunOn cannot be used here, since it demands DONE! and this run ends with FINE.
    const RunOutcome outcome = RunInFolder(dir.path(), std::string(choice) + "\ncart\n\n");
    ASSERT_FALSE(outcome.failure) << outcome.failure->code();
    ASSERT_NE(ScreenText(outcome).find("FINE"), std::string::npos) << ScreenText(outcome);
    EXPECT_TRUE(SameBytes(dir.Read("tap&data/FILE 1.txt"), expected));
    // The cut-off "next" file adds no second output file.
    EXPECT_EQ(ExtractedFiles(dir).size(), 1u);
  }
}

TEST(FileExtractionTest, CatalogueModeEndRemovesTheWorkDirectory) {
  TempDir dir;
  const std::string image = CartridgeBuilder("cart")
                                .AddFile("prog", ProgramFile(Bytes(1291, 1), 10))
                                .AddFile("text", Bytes(700, 2))
                                .Build();
  // Choice 1 is the catalogue mode; RunOn still expects DONE!.
  ASSERT_NO_FATAL_FAILURE(RunOn(dir, image, "1"));
  // At its end, catalogue mode leaves neither the work directory nor a tape.tap behind.
  EXPECT_FALSE(dir.Exists("tap&data"));
  EXPECT_FALSE(dir.Exists("tape.tap"));
  const std::string catalogue = dir.Read("catalog.txt");
  // The second file is listed as a Data file, its name padded to ten characters between asterisks,
  // and the line ends with CRLF.
  EXPECT_NE(catalogue.find(" 2  :Data file :*text      *\r\n"), std::string::npos) << catalogue;
  // In catalogue mode no data-file length line is written for it.
  EXPECT_EQ(catalogue.find("lenght of Datafile"), std::string::npos) << catalogue;
}

// Emulators write cartridges of fewer than 254 sectors, some without the
// trailing byte; the gathering reads what such an image holds.
TEST(FileExtractionTest, ShortImagesConvertAsFarAsTheyGo) {
  const std::string tail0 = Bytes(512, 10);
  const std::string tail1 = Bytes(512, 11);
  const std::map<std::string, std::string> files = {
      {Padded("prog"), ProgramFile(Bytes(3000, 12), 10)},
      {Padded("code"), CodeFile(32768, Bytes(4000, 13))},
      {Padded("text"), Bytes(2500, 14)},
  };
  CartridgeBuilder builder("cart");
  builder.SetSectorCount(200).SetTrailingByte(std::nullopt);
  for (const auto& [name, contents] : files) builder.AddFile(name, contents);
  // "tail" has its record 1 in the last sector, the one that is cut below.
  builder.PlaceRecord(120, 0, "tail", tail0).PlaceRecord(199, 1, "tail", tail1);
  const std::string whole = builder.Scramble(3).Build();
  // With 200 sectors and no trailing byte, the image is exactly 200 sectors long.
  ASSERT_EQ(whole.size(), 200u * kSector);

  struct Case {
    std::string what;
    size_t length;
    std::string tail;
  };
  // The offset 199 * kSector + 30 + 100 keeps 100 data bytes of the last sector, so its data
  // begins 30 bytes into the sector. At +25, +19 and +10 no data remains, so tail is record 0
  // alone.
  const Case cases[] = {
      {"200 whole sectors, no trailing byte", whole.size(), tail0 + tail1},
      {"the last sector cut inside its data", 199 * kSector + 30 + 100,
       tail0 + tail1.substr(0, 100)},
      {"the last sector cut inside its record name", 199 * kSector + 25, tail0},
      {"the last sector cut after its record length", 199 * kSector + 19, tail0},
      {"the last sector cut before its record length", 199 * kSector + 10, tail0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string image = whole.substr(0, c.length);
    ASSERT_NO_FATAL_FAILURE(RunOn(dir, image));
    // The other files are whole in every case; only tail's expected contents change with the cut.
    std::map<std::string, std::string> expected = files;
    expected[Padded("tail")] = c.tail;
    // RecordZeroNames reads the cut image too, and finds tail's record 0 in sector 120, which
    // every cut leaves whole.
    ExpectFilesExtracted(dir, image, expected);
  }
}

}  // namespace
}  // namespace kestrel

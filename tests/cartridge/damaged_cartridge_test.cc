// Cartridges as they circulate: decayed sectors, duplicate copies, garbage
// descriptors, missing records, stale free sectors, names of any byte and
// files too big for a tape. Each is converted as far as it can be, and what
// could not be done is said on the screen and in the catalogue.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/fuse_tools.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_bytes.h"
#include "support/test_support.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::Hex;
using testing::kSector;
using testing::RunInFolder;
using testing::RunOutcome;
using testing::SameBytes;
using testing::ScreenText;
using testing::TapeOf;
using testing::TempDir;
using namespace std::string_literals;

// Bytes of every value; the first is a letter, so a file starting with them
// is a data file.
std::string Bytes(size_t size, int seed) {
  return testing::PatternBytes({.step = 31, .seed_step = 7, .offset = 3, .first = 'A'}, size, seed);
}

class DamagedCartridgeTest : public ::testing::Test {
 protected:
  // Runs the menu choice on the image to its normal end.
  RunOutcome Run(const std::string& image, std::string_view choice = "2") {
    dir_.Write("cart.mdr", image);
    RunOutcome outcome = RunInFolder(dir_.path(), std::string(choice) + "\ncart\n\n");
    EXPECT_FALSE(outcome.failure) << ScreenText(outcome);
    EXPECT_NE(ScreenText(outcome).find("DONE!"), std::string::npos) << ScreenText(outcome);
    return outcome;
  }
  std::string Extracted(int index) const {
    return dir_.Read("tap&data/FILE " + std::to_string(index) + ".txt");
  }
  std::string FileTape(int index) const {
    return dir_.Read("tap&data/tap " + std::to_string(index) + ".tap");
  }
  // The screen rows from the first file's line on.
  static std::vector<std::string> FileRows(const RunOutcome& outcome) {
    std::vector<std::string> rows;
    bool started = false;
    for (const std::string& row : outcome.Rows()) {
      started = started || row.starts_with("name  ");
      if (started && !row.empty()) rows.push_back(row);
    }
    return rows;
  }

  TempDir dir_;
};

TEST_F(DamagedCartridgeTest, GarbageDescriptorsHoldNoRecord) {
  const std::string r0 = Bytes(512, 0);
  const std::string r1 = Bytes(200, 1);
  CartridgeBuilder builder("cart");
  builder.PlaceRecord(0, 0, "junk", Bytes(512, 5))
      .SetRecordLength(0, 15104)  // would be a file of its own, read across sectors
      .PlaceRecord(1, 0, "prog", r0)
      .PlaceRecord(2, 1, "prog", Bytes(512, 6))
      .SetRecordLength(2, 28781)  // a garbage copy of record 1 before the real one
      .PlaceRecord(3, 1, "prog", r1);
  const RunOutcome outcome = Run(builder.Build());
  EXPECT_EQ(FileRows(outcome), (std::vector<std::string>{"name  1: prog", "DONE!"}));
  EXPECT_TRUE(SameBytes(Extracted(1), r0 + r1));
  EXPECT_FALSE(dir_.Exists("tap&data/FILE 2.txt"));
}

// The gathering stops at the first missing record; a file then short of its
// length, or a data file whose last record is not marked last, is reported
// right after its entry, before its other lines.
TEST_F(DamagedCartridgeTest, IncompleteFilesAreReported) {
  const std::string program = ProgramFile(Bytes(1200, 2), 10);  // 3 records
  const std::string text = Bytes(1100, 3);                      // 3 records
  CartridgeBuilder builder("cart");
  builder.PlaceRecord(0, 0, "prog", program.substr(0, 512), 0x04)
      .PlaceRecord(1, 1, "prog", program.substr(512, 512), 0x04)  // record 2 is lost
      .PlaceRecord(2, 0, "text", text.substr(0, 512), 0x00)
      .PlaceRecord(3, 2, "text", text.substr(1024), 0x02)  // record 1 is lost
      .AddFile("whole", DataFile(Bytes(700, 4)));
  const RunOutcome outcome = Run(builder.Build(), "3");
  EXPECT_EQ(FileRows(outcome),
            (std::vector<std::string>{
                "name  1: prog", "  incomplete: record 2 not found", "changes=  0", "name  2: text",
                "  incomplete: record 1 not found", "name  3: whole", "DONE!"}));
  const std::string catalogue = dir_.Read("catalog.txt");
  const std::string incomplete_program =
      "*prog      *\r\n"
      "              lenght data block: 1200\r\n"
      "              autostart: 10\r\n"
      "              lenght basic program: 1200\r\n"
      "  incomplete: record 2 not found\r\n"
      "  syntax changes= 0 \r\n";
  const std::string incomplete_text =
      "*text      *\r\n"
      "  incomplete: record 1 not found\r\n"
      "                lenght of Datafile:  512 \r\n";
  EXPECT_NE(catalogue.find(incomplete_program), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find(incomplete_text), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("incomplete", catalogue.find("*whole")), std::string::npos);
  // The files keep what was found, and convert as they are.
  EXPECT_TRUE(SameBytes(Extracted(1), program.substr(0, 1024)));
  EXPECT_TRUE(SameBytes(FileTape(2), TapeOf(4, "text", text.substr(0, 512), 0, 0)));
}

// A record taken from a copy the Interface 1 would not read is said after
// the entry and any incomplete line, one line per record in record order:
// record 0 when the file's own sector is damaged, a later record when no
// copy of it is sound. A damaged copy with a sound one beside it is no news.
TEST_F(DamagedCartridgeTest, RecordsTakenFromDamagedCopiesAreSaid) {
  const std::string program = ProgramFile(Bytes(1200, 2), 10);  // 3 records
  const std::string code = CodeFile(32768, Bytes(700, 4));      // 2 records
  CartridgeBuilder builder("cart");
  builder.PlaceRecord(0, 0, "prog", program.substr(0, 512), 0x04)
      .PlaceRecord(1, 1, "prog", program.substr(512, 512), 0x04)
      .DamageSector(1)  // its only copy; record 2 is lost
      .PlaceRecord(2, 0, "code", code.substr(0, 512), 0x04)
      .PlaceRecord(3, 1, "code", code.substr(512), 0x06)
      .PlaceRecord(4, 1, "code", code.substr(512), 0x06)
      .DamageSector(3)
      .DamageSector(4)
      .PlaceRecord(5, 0, "fine", code.substr(0, 512), 0x04)
      .PlaceRecord(6, 1, "fine", code.substr(512), 0x06)
      .PlaceRecord(7, 1, "fine", code.substr(512), 0x06)
      .DamageSector(6);  // a sound copy follows
  std::string image = builder.Build();
  image[2 * kSector + 6] ^= 0x01;  // "code"'s record 0: a header checksum that fails
  const RunOutcome outcome = Run(image, "3");
  EXPECT_EQ(FileRows(outcome),
            (std::vector<std::string>{"name  1: prog", "  incomplete: record 2 not found",
                                      "  damaged: record 1 fails its checksum", "changes=  0",
                                      "name  2: code", "  damaged: record 0 fails its checksum",
                                      "  damaged: record 1 fails its checksum", "name  3: fine",
                                      "DONE!"}));
  const std::string catalogue = dir_.Read("catalog.txt");
  EXPECT_NE(catalogue.find("              lenght basic program: 1200\r\n"
                           "  incomplete: record 2 not found\r\n"
                           "  damaged: record 1 fails its checksum\r\n"
                           "  syntax changes= 0 \r\n"),
            std::string::npos)
      << catalogue;
  EXPECT_TRUE(
      catalogue.ends_with("              start address: 32768\r\n"
                          "  damaged: record 0 fails its checksum\r\n"
                          "  damaged: record 1 fails its checksum\r\n\r\n"
                          " 3  :bytes: *fine      *\r\n"
                          "              lenght data block: 700\r\n"
                          "              start address: 32768\r\n"))
      << catalogue;
  // The damaged copies are still what the files are made of.
  EXPECT_TRUE(SameBytes(Extracted(2), code));
  EXPECT_TRUE(SameBytes(Extracted(3), code));
}

// An image cut inside a file's 9-byte header stops the run when the
// catalogue entry reads the header; the file keeps the bytes of it present.
TEST_F(DamagedCartridgeTest, AHeaderCutShortKeepsWhatWasRead) {
  const std::string image = CartridgeBuilder("cart")
                                .SetSectorCount(2)
                                .AddFile("first", CodeFile(16384, Bytes(100, 1)))
                                .AddFile("cut", CodeFile(49152, Bytes(300, 2)))
                                .Build()
                                .substr(0, kSector + 30 + 4);  // type, length, start's low byte
  dir_.Write("cart.mdr", image);
  const RunOutcome outcome = RunInFolder(dir_.path(), "2\ncart\n\n");
  ASSERT_TRUE(outcome.failure) << ScreenText(outcome);
  EXPECT_EQ(outcome.failure->code(), 5);
  EXPECT_TRUE(SameBytes(Extracted(2), image.substr(kSector + 30)));
  EXPECT_TRUE(SameBytes(Extracted(1), CodeFile(16384, Bytes(100, 1))));
}

// A one-byte program whose sector holds stale bytes where the data length
// would be: the catalogue shows that length, so the file is incomplete by it,
// and gets no tape.
TEST_F(DamagedCartridgeTest, AOneByteProgramIsMeasuredByTheLengthItsEntryShows) {
  std::string image = CartridgeBuilder("cart").PlaceRecord(0, 0, "tiny", "\x00"s).Build();
  image[31] = '\xFC';
  image[32] = '\xFC';
  testing::Reseal(image, 30, 542);
  const RunOutcome outcome = Run(image);
  EXPECT_EQ(FileRows(outcome),
            (std::vector<std::string>{"name  1: tiny", "  incomplete: record 1 not found",
                                      "  no tape: file header cut short", "DONE!"}));
  EXPECT_TRUE(dir_.Read("catalog.txt")
                  .ends_with("              lenght data block: 64764\r\n"
                             "              autostart: 0\r\n"
                             "              lenght basic program: 0\r\n"
                             "  incomplete: record 1 not found\r\n"
                             "  no tape: file header cut short\r\n"));
  EXPECT_EQ(Extracted(1), "\x00"s);
}

// A cartridge as real ones look: sectors numbered from wherever the loop
// started, header flags of several writers, stale names in free sectors with
// decayed data, a formatting mark, names of any byte, and a first file too
// long for one tape block before twenty programs.
TEST_F(DamagedCartridgeTest, MessyCartridgeConvertsEveryFileThatCanBeATape) {
  CartridgeBuilder builder("REAL\xAA\0TAPE"s);
  builder.SetFirstSectorNumber(117);
  const uint8_t flags[] = {0x01, 0x21, 0x23, 0x61, 0x71, 0xB1};
  for (int sector = 0; sector < 6; ++sector) builder.SetHeaderFlag(sector, flags[sector]);
  builder.PlaceRecord(250, 3, "old game", "", 0x04).DamageSector(250);  // stale, free
  builder.PlaceRecord(251, 0, "old game", "", 0x00).DamageSector(251);
  builder.PlaceRecord(252, 0, "", "", 0x02);  // the formatting mark
  const std::string big = Bytes(100352, 9);   // 196 records
  builder.AddFile("blocks", DataFile(big));
  std::vector<std::string> programs;
  for (int i = 0; i < 20; ++i) {
    programs.push_back(
        ProgramFile(BasicProgram({BasicLine(10).Keyword(token::kPrint).Number(i)}), 10));
    const std::string name = i == 0   ? std::string("n\0me", 4)
                             : i == 1 ? "\xAA\xAA"
                                      : "p" + std::to_string(i);
    builder.AddFile(name, programs.back());
  }
  const RunOutcome outcome = Run(builder.Build());

  const std::string catalogue = dir_.Read("catalog.txt");
  EXPECT_TRUE(
      catalogue.starts_with("NAME CARTRIDGE: *REAL\xAA\0TAPE*\r\n\r\n\r\n"
                            " 1  :Data file :*blocks    *\r\n"
                            "                lenght of Datafile:  100352 \r\n"
                            "  no tape: too long for one tape block\r\n\r\n"
                            " 2  :program: *n\0me      *\r\n"s))
      << catalogue;
  EXPECT_TRUE(SameBytes(Extracted(1), big));
  EXPECT_FALSE(dir_.Exists("tap&data/tap 1.tap"));
  std::string all;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameBytes(Extracted(i + 2), programs[static_cast<size_t>(i)]));
    all += FileTape(i + 2);
  }
  EXPECT_TRUE(SameBytes(dir_.Read("tape.tap"), all));
  EXPECT_EQ(ScreenText(outcome).find("incomplete"), std::string::npos) << ScreenText(outcome);

  const testing::ToolRun listing = testing::Tzxlist(dir_.PathOf("tape.tap"));
  ASSERT_TRUE(listing.ok()) << listing.error << "\n" << listing.errors;
  const std::vector<testing::TzxBlock> blocks = testing::ParseTzxlist(listing.output);
  ASSERT_EQ(blocks.size(), 40u);
  for (const testing::TzxBlock& block : blocks) {
    EXPECT_EQ(block.Field("Checksum").find("(incorrect"), std::string::npos);
  }
}

TEST_F(DamagedCartridgeTest, CartridgeFilledByOneDataFile) {
  const std::string contents = Bytes(130048, 11);  // 254 records, every sector
  const RunOutcome outcome =
      Run(CartridgeBuilder("full").AddFile("forth", DataFile(contents)).Scramble(3).Build());
  EXPECT_EQ(FileRows(outcome),
            (std::vector<std::string>{"name  1: forth", "  no tape: too long for one tape block",
                                      "DONE!"}));
  EXPECT_TRUE(SameBytes(Extracted(1), contents));
  EXPECT_EQ(dir_.Read("tape.tap"), "");
}

// A mistyped name opens no image and changes nothing: an earlier tape.tap
// stays as it was.
TEST_F(DamagedCartridgeTest, NameThatOpensNoImageKeepsAnEarlierTape) {
  dir_.Write("tape.tap", "earlier tape");
  const RunOutcome outcome = RunInFolder(dir_.path(), "2\nnosuch\n");
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->code(), 53);
  EXPECT_EQ(dir_.Read("tape.tap"), "earlier tape");
}

}  // namespace
}  // namespace kestrel

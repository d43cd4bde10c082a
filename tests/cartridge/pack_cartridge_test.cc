// Packing tapes into a cartridge, in-process: the image's bytes read straight
// from the image, round trips through the conversion core, and every refusal
// with its words.
#include "cartridge/pack_cartridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/scan_cartridge.h"
#include "support/cartridge_layout.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_bytes.h"
#include "support/test_support.h"
#include "tape/tape_reader.h"

namespace kestrel {
namespace {

using testing::Hex;
using testing::kSector;
using testing::SameBytes;
using testing::TapeBlock;
using testing::TapeOf;

// Bytes of every value, the first a letter so that a data file of them is
// not taken for a saved file.
std::string Bytes(size_t size, int seed) {
  // The seed changes the pattern, so files made with different seeds hold different bytes and a
  // mix-up between them shows.
  return testing::PatternBytes({.step = 31, .seed_step = 7, .offset = 3, .first = 'a'}, size, seed);
}

uint8_t At(std::string_view image, size_t at) { return static_cast<uint8_t>(image[at]); }
// A word stored low byte first: the bytes 0x00 0x02 give 512.
int WordAt(std::string_view image, size_t at) { return At(image, at) + 256 * At(image, at + 1); }

// Tapes are named t1.tap, t2.tap and on in order; these are the names the refusal messages quote.
PackResult Pack(const std::vector<std::string>& tapes, std::string_view label = "cart") {
  std::vector<PackTape> named;
  for (size_t i = 0; i < tapes.size(); ++i) {
    named.push_back({"t" + std::to_string(i + 1) + ".tap", tapes[i]});
  }
  return PackTapes(named, label);
}

// What the conversion core makes of an image: each file's tape blocks and
// extracted bytes, and whatever it reports of incomplete files or files with
// no tape.
class CollectedScan : public ScanOutputs, public ScanReporter {
 public:
  // The string's bytes are viewed as unsigned bytes, and ScanCartridge runs in convert mode with
  // this object as both its outputs and its reporter, so the callbacks below fill the vectors. How
  // the scan ended is kept in `end`.
  explicit CollectedScan(const std::string& image) {
    const CartridgeImage cartridge(
        std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    end = ScanCartridge(cartridge, RunMode::kConvert, *this, *this);
  }

  ScanEnd end = ScanEnd::kFinished;
  // tapes and extracted hold one entry per file, in the order the files are begun. troubles
  // gathers every report of a missing or damaged record or of a file without a tape, which the
  // tests expect to be none.
  std::vector<std::string> tapes;
  std::vector<std::string> extracted;
  std::vector<std::string> troubles;

 private:
  // Catalogue text is not kept: the sink tracks only the column, which grows with each write and
  // returns to 0 at each line end.
  class Sink : public TextSink {
   public:
    bool IsScreen() const override { return false; }
    int Column() const override { return column_; }
    void Write(std::string_view bytes) override { column_ += static_cast<int>(bytes.size()); }
    void LineEnd() override { column_ = 0; }

   private:
    int column_ = 0;
  };

  TextSink& Catalogue() override { return catalogue_; }
  // Each file begun adds an empty slot to both vectors. The write callbacks fill these slots by
  // the file's index, which starts at 1, so they rely on BeginFile having come first for that
  // index.
  void BeginFile(int, std::string_view) override {
    tapes.emplace_back();
    extracted.emplace_back();
  }
  void WriteExtracted(int index, std::string_view bytes) override {
    extracted[static_cast<size_t>(index - 1)] = bytes;
  }
  void WriteTape(int index, std::string_view blocks) override {
    tapes[static_cast<size_t>(index - 1)] = blocks;
  }
  void FileFound(int, std::string_view) override {}
  void FileIncomplete(int index, int missing) override {
    troubles.push_back("file " + std::to_string(index) + " misses record " +
                       std::to_string(missing));
  }
  void RecordDamaged(int index, int record) override {
    troubles.push_back("file " + std::to_string(index) + " has damaged record " +
                       std::to_string(record));
  }
  void FormsRewritten(int, int) override {}
  void FileWithoutTape(int index, TapeRefusal) override {
    troubles.push_back("file " + std::to_string(index) + " has no tape");
  }

  Sink catalogue_;
};

// One file of every kind a tape carries, with the file header the cartridge
// must hold for it and the sectors it takes.
struct FileCase {
  const char* what;
  std::string tape;
  std::string file_header;  // the 9 bytes in front of the data; empty for a data file
  // Records the file takes, each of 512 bytes, counting the 9-byte file header.
  int sectors;
};

// In each file header the first byte is the type and the next word the data's length, low byte
// first. A program's following words are 0x5D05 (23813), then parameter 2, then parameter 1, the
// autostart. Every other saved kind carries parameters 1 and 2 and then FF FF. The sector counts
// follow from the sizes: 700 + 9 bytes take 2 records, 6912 + 9 take 14, 49152 + 9 take 97, and
// the headerless 600-byte data file takes 2.
std::vector<FileCase> EveryKind() {
  return {
      {"program with autostart line 10", TapeOf(0, "run", Bytes(700, 1), 10, 650),
       Hex("00 BC 02 05 5D 8A 02 0A 00"), 2},
      {"program without autostart", TapeOf(0, "noauto", Bytes(40, 2), 32768, 40),
       Hex("00 28 00 05 5D 28 00 00 80"), 1},
      {"code", TapeOf(3, "screen", Bytes(6912, 3), 16384, 32768), Hex("03 00 1B 00 40 00 80 FF FF"),
       14},
      {"number array a()", TapeOf(1, "nums", Bytes(18, 4), 0x8100, 32768),
       Hex("01 12 00 00 81 00 80 FF FF"), 1},
      {"character array b$()", TapeOf(2, "chars", Bytes(25, 5), 0xC200, 32768),
       Hex("02 19 00 00 C2 00 80 FF FF"), 1},
      {"data file", TapeOf(4, "notes", "Some notes\r" + Bytes(589, 6), 0, 0), "", 2},
      {"48 KiB of code", TapeOf(3, "big", Bytes(49152, 7), 16384, 32768),
       Hex("03 00 C0 00 40 00 80 FF FF"), 97},
      {"code with no bytes", TapeOf(3, "empty", "", 0, 0), Hex("03 00 00 00 00 00 00 FF FF"), 1},
      {"a name of ten bytes, control codes among them", TapeOf(3, "A\x01\x7F\xFFxyz  Z", "q", 1, 2),
       Hex("03 01 00 01 00 02 00 FF FF"), 1},
  };
}

TEST(PackCartridgeTest, EveryKindRoundTripsThroughTheConversion) {
  const std::vector<FileCase> cases = EveryKind();
  // Split over two tapes: their files go on in tape order.
  std::string first_tape;
  std::string second_tape;
  int sectors = 0;
  // The first three kinds go on t1.tap and the rest on t2.tap, and the scan must give them back in
  // that order. The sector counts add up to 120.
  for (size_t i = 0; i < cases.size(); ++i) {
    (i < 3 ? first_tape : second_tape) += cases[i].tape;
    sectors += cases[i].sectors;
  }
  const PackResult packed = Pack({first_tape, second_tape});
  ASSERT_TRUE(packed.ok()) << packed.problem;
  EXPECT_EQ(packed.file_count, static_cast<int>(cases.size()));
  EXPECT_EQ(packed.sector_count, sectors);

  // The packed image goes straight back through the conversion core, and each file's rebuilt tape
  // must match its source tape byte for byte.
  const CollectedScan scan(packed.image);
  EXPECT_EQ(scan.end, ScanEnd::kFinished);
  EXPECT_TRUE(scan.troubles.empty()) << scan.troubles.front();
  ASSERT_EQ(scan.tapes.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_TRUE(SameBytes(scan.tapes[i], cases[i].tape));
    // The file as the cartridge holds it: the file header, then the data
    // block's bytes (a data file: those bytes alone).
    const std::string data = cases[i].tape.substr(24, cases[i].tape.size() - 25);
    EXPECT_TRUE(SameBytes(scan.extracted[i], cases[i].file_header + data));
  }
}

TEST(PackCartridgeTest, SectorsAreLaidOutAsTheInterfaceOneWritesThem) {
  // A saved file of three records (512, 512, 85 bytes) and a data file of two
  // (512, 88 bytes).
  const std::string code = Bytes(1100, 1);
  const std::string notes = Bytes(600, 2);
  const PackResult packed =
      Pack({TapeOf(3, "code", code, 32768, 32768) + TapeOf(4, "notes", notes, 0, 0)}, "games");
  ASSERT_TRUE(packed.ok()) << packed.problem;
  const std::string& image = packed.image;
  // 254 sectors and one byte after them, the write-protect flag.
  ASSERT_EQ(image.size(), 254 * kSector + 1);
  EXPECT_EQ(image.back(), '\0');  // not write-protected
  const CartridgeImage cartridge(
      std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()));

  struct Record {
    uint8_t flags;
    int number;
    std::string name;
    std::string data;
  };
  // The saved file as its records carry it: the file header (type 3, length 0x044C = 1100, then
  // 32768 twice and FF FF) and the code. That is 1109 bytes, which split into 512, 512 and 85.
  const std::string saved = Hex("03 4C 04 00 80 00 80 FF FF") + code;
  // Each file's next record two sectors further on, the files interleaved:
  // code in sectors 0, 2 and 4, notes in 1 and 3.
  const Record records[] = {
      {0x04, 0, "code      ", saved.substr(0, 512)},
      {0x00, 0, "notes     ", notes.substr(0, 512)},
      {0x04, 1, "code      ", saved.substr(512, 512)},
      {0x02, 1, "notes     ", notes.substr(512)},
      {0x06, 2, "code      ", saved.substr(1024)},
  };
  // Every sector's header checks the same way: 0x01, a number counting down from 254 at sector 0
  // to 1 at sector 253, a zero word, the label and a checksum of bytes 0 to 13. The descriptor's
  // checksum and the data's follow at 29 and 542.
  for (size_t sector = 0; sector < 254; ++sector) {
    SCOPED_TRACE("sector " + std::to_string(sector));
    const size_t base = sector * kSector;
    EXPECT_EQ(At(image, base), 0x01);
    EXPECT_EQ(At(image, base + 1), 254 - sector);
    EXPECT_EQ(WordAt(image, base + 2), 0);
    EXPECT_EQ(image.substr(base + 4, 10), "games     ");
    EXPECT_EQ(At(image, base + 14), testing::SectorSum(image, base, base + 14));
    EXPECT_EQ(At(image, base + 29), testing::SectorSum(image, base + 15, base + 29));
    EXPECT_EQ(At(image, base + 542), testing::SectorSum(image, base + 30, base + 542));
    EXPECT_TRUE(cartridge.ChecksumsHold(static_cast<int64_t>(base)));
    // The descriptor and the data area: a record's, then zeros; a free
    // sector's all zeros.
    std::string expected(527, '\0');
    // Sectors 0 to 4 hold the records in the interleaved order above. In the flags, 0x04 goes with
    // the saved file and 0x02 with each file's last record, as the table gives.
    if (sector < std::size(records)) {
      const Record& record = records[sector];
      expected[0] = static_cast<char>(record.flags);
      expected[1] = static_cast<char>(record.number);
      expected[2] = static_cast<char>(record.data.size() & 0xFF);
      expected[3] = static_cast<char>(record.data.size() >> 8);
      expected.replace(4, 10, record.name);
      // The descriptor's checksum is copied from the image because it was checked against its
      // bytes above, so this comparison covers everything else.
      expected[14] = image[base + 29];
      expected.replace(15, record.data.size(), record.data);
    }
    EXPECT_TRUE(SameBytes(image.substr(base + 15, 527), expected));
  }
}

// Files of many sizes filling most of the cartridge: every file's next record
// lies two or more positions further along the loop than the one before.
TEST(PackCartridgeTest, EveryNextRecordLiesTwoOrMorePositionsOn) {
  // The sizes run from 300 to 6300 bytes, in steps of 1000 with i % 7. With their 9-byte headers
  // they take 1, 3, 5, 7, 9, 11 and 13 records: 49 a cycle, 196 for the first 28 files and 4 for
  // the last two, 200 in all.
  std::string tape;
  for (int i = 0; i < 30; ++i) {
    tape += TapeOf(3, "f" + std::to_string(i), Bytes(static_cast<size_t>(i % 7) * 1000 + 300, i),
                   32768, 32768);
  }
  const PackResult packed = Pack({tape});
  ASSERT_TRUE(packed.ok()) << packed.problem;
  std::map<std::string, std::map<int, size_t>> sectors_of;  // name, record: sector
  for (size_t sector = 0; sector < 254; ++sector) {
    const size_t base = sector * kSector;
    // A record length of 0 marks a free sector. In a used one the name lies at 19 and the record
    // number at 16.
    if (WordAt(packed.image, base + 17) == 0) continue;
    sectors_of[packed.image.substr(base + 19, 10)][At(packed.image, base + 16)] = sector;
  }
  ASSERT_EQ(sectors_of.size(), 30u);
  size_t used = 0;
  for (const auto& [name, records] : sectors_of) {
    used += records.size();
    for (auto it = std::next(records.begin()); it != records.end(); ++it) {
      const size_t previous = std::prev(it)->second;
      // Adding 254 before the modulo measures the distance forward round the loop, so a wrap still
      // counts. A record at sector 253 followed by one at sector 1 lies (1 + 254 - 253) % 254 = 2
      // on.
      EXPECT_GE((it->second + 254 - previous) % 254, 2u) << name << " record " << it->first;
    }
  }
  EXPECT_EQ(used, 200u);  // of 254
}

TEST(PackCartridgeTest, LabelIsBlankPaddedOrCutToTenBytes) {
  // An empty label becomes ten spaces, a short one is padded with spaces, and one of 13 bytes
  // keeps only its first ten.
  for (const auto& [label, stored] : std::map<std::string, std::string>{
           {"", "          "}, {"Spectrum", "Spectrum  "}, {"0123456789abc", "0123456789"}}) {
    const PackResult packed = Pack({TapeOf(3, "x", "y", 0, 0)}, label);
    ASSERT_TRUE(packed.ok()) << packed.problem;
    // The first, second and last sectors stand for all of them, since each sector's header carries
    // the label.
    for (size_t sector : {0u, 1u, 253u}) {
      EXPECT_EQ(packed.image.substr(sector * kSector + 4, 10), stored) << label;
    }
  }
}

TEST(PackCartridgeTest, FullCartridgeTakesEverySectorAndNoMore) {
  // Two code files of 65,015 bytes: with their file headers 127 whole
  // records each, 254 sectors in all.
  const std::string tape =
      TapeOf(3, "one", Bytes(65015, 1), 0, 0) + TapeOf(3, "two", Bytes(65015, 2), 0, 0);
  const PackResult packed = Pack({tape});
  ASSERT_TRUE(packed.ok()) << packed.problem;
  EXPECT_EQ(packed.sector_count, 254);
  const CartridgeImage cartridge(
      std::span(reinterpret_cast<const uint8_t*>(packed.image.data()), packed.image.size()));
  for (int64_t sector = 0; sector < 254; ++sector) {
    // Every sector holds a sound record of the full 512 bytes, so not one is left free.
    ASSERT_TRUE(cartridge.HoldsSoundRecord(sector * kSector)) << sector;
    ASSERT_EQ(WordAt(packed.image, static_cast<size_t>(sector) * kSector + 17), 512) << sector;
  }
  const CollectedScan scan(packed.image);
  EXPECT_TRUE(scan.troubles.empty()) << scan.troubles.front();
  ASSERT_EQ(scan.tapes.size(), 2u);
  EXPECT_TRUE(SameBytes(scan.tapes[0] + scan.tapes[1], tape));

  // A file of one byte more has no room.
  const PackResult over = Pack({tape, TapeOf(4, "more", "z", 0, 0)});
  EXPECT_EQ(over.problem,
            "t2.tap: block 1: no room for \"more\": it needs 1 sector (1 byte), the cartridge has "
            "0 sectors left (0 bytes)");
  EXPECT_TRUE(over.image.empty());
}

// A tape whose header block's bytes are given, followed by a data block.
std::string HeaderThenData(std::string_view header, std::string_view data) {
  // A header block (flag 0) whose 17 bytes are given whole, so its length field may disagree with
  // the data block (flag 255) that follows.
  return TapeBlock(0, header) + TapeBlock(255, data);
}

TEST(PackCartridgeTest, RefusalsNameTheTapeAndTheBlock) {
  // A program of 100 bytes, whose data block is the flag, the bytes and a checksum: 102 bytes. The
  // "block cut short" case trims that block by one.
  const std::string run = TapeOf(0, "run", Bytes(100, 1), 10, 100);
  // "abc" in a data block: 0xFF ^ 0x61 ^ 0x62 ^ 0x63 is 0x9F; 0x00 is stored.
  std::string bad_checksum = TapeOf(3, "abc", "abc", 0, 0);
  bad_checksum.back() = '\0';
  // A 17-byte code header with no data block of its own, to stand at the tape's end or in front of
  // another header.
  const std::string stray_header =
      TapeBlock(0, Hex("03 61 20 20 20 20 20 20 20 20 20 01 00 00 00 00 00"));
  struct Case {
    const char* what;
    std::vector<std::string> tapes;
    std::string problem;
  };
  // Block numbers count every block of the tape from 1, and a whole file takes two, so the first
  // block after one file is block 3. In "no room left", the first two files take 100 records each,
  // leaving 54 of the 254. The third needs 60, which is 30720 bytes against 27648.
  const Case cases[] = {
      {"data block first",
       {TapeBlock(255, "abc")},
       "t1.tap: block 1: data block with no header before it"},
      {"data block after a whole file",
       {run + TapeBlock(255, "abc")},
       "t1.tap: block 3: data block with no header before it"},
      {"header at the tape's end",
       {run + stray_header},
       "t1.tap: block 3: header with no data block after it"},
      {"header before a header",
       {stray_header + run},
       "t1.tap: block 1: header with no data block after it"},
      {"checksum",
       {bad_checksum},
       "t1.tap: block 2: checksum does not hold (the block stores 0x00, its bytes give 0x9F)"},
      {"block cut short",
       {run.substr(0, run.size() - 1)},
       "t1.tap: block 2: cut short: its length says 102 bytes, 101 follow"},
      {"half a length",
       {run + "\x13"},
       "t1.tap: block 3: cut short: 1 byte where a block's length should be"},
      {"length 1",
       {run + Hex("01 00 FF")},
       "t1.tap: block 3: length 1 leaves no room for a flag and a checksum"},
      {"header of 18 bytes",
       {TapeBlock(0, Hex("03 61 20 20 20 20 20 20 20 20 20 01 00 00 00 00"))},
       "t1.tap: block 1: header block of 18 bytes (a header block has 19)"},
      {"other flag",
       {run + TapeBlock(0x42, "abc")},
       "t1.tap: block 3: flag 0x42 is neither a header's (0x00) nor a data block's (0xFF)"},
      {"data shorter than its header says",
       {HeaderThenData(Hex("03 61 20 20 20 20 20 20 20 20 20 05 00 00 00 00 00"), "abcd")},
       "t1.tap: block 2: data block of 4 bytes where its header (block 1) says 5"},
      {"data longer than its header says",
       {HeaderThenData(Hex("03 61 20 20 20 20 20 20 20 20 20 00 00 00 00 00 00"), "a")},
       "t1.tap: block 2: data block of 1 byte where its header (block 1) says 0"},
      {"type 5",
       {run, TapeOf(5, "odd", "abc", 0, 0)},
       "t2.tap: block 1: header of type 5 for \"odd\"; a cartridge holds programs (0), arrays "
       "(1, 2), code (3) and data files (4)"},
      {"data file with a first parameter",
       {TapeOf(4, "notes", "abc", 1, 0)},
       "t1.tap: block 1: data file \"notes\" has parameters 1 and 0; a data file's are both 0"},
      {"data file with a second parameter",
       {TapeOf(4, "notes", "abc", 0, 32768)},
       "t1.tap: block 1: data file \"notes\" has parameters 0 and 32768; a data file's are both 0"},
      {"data file starting with 0",
       {run + TapeOf(4, "notes", std::string(1, '\0') + "abc", 0, 0)},
       "t1.tap: block 3: data file \"notes\" starts with byte 0; on a cartridge it would read as "
       "a saved file of type 0"},
      {"data file starting with 3",
       {TapeOf(4, "notes", "\x03xyz", 0, 0)},
       "t1.tap: block 1: data file \"notes\" starts with byte 3; on a cartridge it would read as "
       "a saved file of type 3"},
      {"empty data file",
       {TapeOf(4, "notes", "", 0, 0)},
       "t1.tap: block 1: data file \"notes\" has no bytes; a cartridge cannot hold an empty one"},
      {"a name twice on one tape",
       {run + TapeOf(3, "run", "abc", 0, 0)},
       "t1.tap: block 3: a file named \"run\" is already packed (t1.tap, block 1); a cartridge "
       "holds one file of a name"},
      {"a name on two tapes",
       {TapeOf(4, "notes", "abc", 0, 0), run, TapeOf(0, "notes", "", 0, 0)},
       "t3.tap: block 1: a file named \"notes\" is already packed (t1.tap, block 1); a cartridge "
       "holds one file of a name"},
      {"a name of control codes twice",
       {TapeOf(4, "\x01\"\\\x9B", "abc", 0, 0) + TapeOf(4, "\x01\"\\\x9B", "abc", 0, 0)},
       "t1.tap: block 3: a file named \"\\x01\\\"\\\\\\x9B\" is already packed (t1.tap, "
       "block 1); a cartridge holds one file of a name"},
      {"no room left",
       {TapeOf(3, "first", Bytes(100 * 512 - 9, 1), 0, 0) +
            TapeOf(3, "second", Bytes(100 * 512 - 9, 2), 0, 0),
        TapeOf(3, "third", Bytes(60 * 512 - 9, 3), 0, 0)},
       "t2.tap: block 1: no room for \"third\": it needs 60 sectors (30720 bytes), the cartridge "
       "has 54 sectors left (27648 bytes)"},
      {"the first problem in tape order",
       {TapeOf(7, "odd", "", 0, 0) + TapeBlock(255, "abc")},
       "t1.tap: block 1: header of type 7 for \"odd\"; a cartridge holds programs (0), arrays "
       "(1, 2), code (3) and data files (4)"},
  };
  // Every refusal stops the pack with no image at all, whatever was packed before the problem.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PackResult packed = Pack(c.tapes);
    EXPECT_EQ(packed.problem, c.problem);
    EXPECT_TRUE(packed.image.empty());
  }
}

TEST(PackTapeReaderTest, EveryCutOfATapeIsReadSafely) {
  // Two files; the tape read whole only where it ends between files.
  const std::string first = TapeOf(3, "a", Bytes(30, 1), 1, 2);
  const std::string tape = first + TapeOf(4, "b", Bytes(40, 2), 0, 0);
  // Every prefix is read, from nothing to the whole tape. A cut inside a file must come back as a
  // problem carrying a block number.
  for (size_t length = 0; length <= tape.size(); ++length) {
    SCOPED_TRACE(length);
    const TapeReading reading = ReadTapeFiles(std::string_view(tape).substr(0, length));
    // A reading is whole only at 0 bytes, at the first file's end or at the tape's end. A file
    // counts only once both its blocks are there, so a partly read second file adds nothing.
    const bool between_files = length == 0 || length == first.size() || length == tape.size();
    EXPECT_EQ(reading.ok(), between_files) << reading.problem;
    EXPECT_EQ(reading.files.size(), length < first.size() ? 0u : length < tape.size() ? 1u : 2u);
    if (!reading.ok()) {
      EXPECT_GE(reading.problem_block, 1);
    }
  }
  const TapeReading whole = ReadTapeFiles(tape);
  ASSERT_EQ(whole.files.size(), 2u);
  // Header blocks count from 1 and each file takes two blocks, so the second file's header is
  // block 3.
  EXPECT_EQ(whole.files[0].header_block, 1);
  EXPECT_EQ(whole.files[1].header_block, 3);
  // The name comes back padded with spaces to ten bytes.
  EXPECT_EQ(whole.files[0].name, "a         ");
  EXPECT_EQ(whole.files[0].parameter1, 1);
  EXPECT_EQ(whole.files[0].parameter2, 2);
  EXPECT_EQ(whole.files[1].data, Bytes(40, 2));
}

}  // namespace
}  // namespace kestrel

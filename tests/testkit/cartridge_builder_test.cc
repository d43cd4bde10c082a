/*
 * Builds cartridge images with CartridgeBuilder and checks them byte by byte through Image. Image
 * reads each sector by fixed offsets: a sector header and its checksum, then a record header with
 * flags, record number, length, name and checksum, then 512 data bytes and their checksum. The
 * tests cover image size, free sectors, and how files split into 512-byte records in consecutive
 * sectors. They also cover deterministic scrambling, files laid out around hand-placed records,
 * the failures for images that cannot be made, and the contents the file helpers produce with or
 * without a 9-byte header.
 */
#include "testkit/cartridge_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "support/cartridge_layout.h"

namespace kestrel {
namespace {

using testing::kSector;

// Reads a built image by the sector layout's own offsets, written out here
// rather than taken from the builder, so a wrong offset there shows up.
class Image {
 public:
  explicit Image(std::string bytes) : bytes_(std::move(bytes)) {}
  int Byte(int sector, int offset) const {
    // Goes through at(), so an offset past the end of the image throws instead of reading outside
    // the string; the cast keeps bytes 0x80 and up positive.
    return static_cast<uint8_t>(bytes_.at(sector * kSector + offset));
  }
  int Word(int sector, int offset) const {
    // Two bytes, low byte first: 0xB0 then 0x00 give 176.
    return Byte(sector, offset) | Byte(sector, offset + 1) << 8;
  }
  std::string Field(int sector, int offset, int size) const {
    return bytes_.substr(sector * kSector + offset, size);
  }
  // The record header starts here: flags at 15, record number at 16, length as a word at 17 and
  // 18, and a 10-byte name at 19 to 28, with its checksum at 29 and the data from 30.
  int Flags(int sector) const { return Byte(sector, 15); }
  int RecordNumber(int sector) const { return Byte(sector, 16); }
  int Length(int sector) const { return Word(sector, 17); }
  std::string Name(int sector) const { return Field(sector, 19, 10); }
  // Only the first Length bytes, so the zero padding after a short record is left out.
  std::string Data(int sector) const { return Field(sector, 30, Length(sector)); }
  // All 512 data bytes, padding included, which is what the data checksum at 542 covers.
  std::string DataArea(int sector) const { return Field(sector, 30, 512); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Byte i is i*31+seed cut to 8 bits, so files made with different seeds differ and a record put in
// the wrong place or order shows.
std::string Pattern(size_t size, int seed) {
  std::string out;
  for (size_t i = 0; i < size; ++i) out.push_back(static_cast<char>(i * 31 + seed));
  return out;
}

std::string Bytes(std::vector<int> values) { return std::string(values.begin(), values.end()); }

// The checksum the expectations use is the unsigned byte sum mod 255, so it runs from 0 to 254;
// bytes 0x01 and 0xFE sum to 255 and give 0.
int SumMod255(const std::string& bytes) {
  int sum = 0;
  for (char c : bytes) sum += static_cast<uint8_t>(c);
  return sum % 255;
}

TEST(CartridgeBuilderTest, ImageSizeFollowsSectorCountAndTrailingByte) {
  struct Case {
    int sectors;
    std::optional<uint8_t> trailing;
    size_t size;
  };
  // The sizes show 543 bytes a sector plus one when a trailing byte is set: 254*543+1 = 137923 and
  // 10*543+1 = 5431, while with no trailing byte 300*543 = 162900.
  for (const Case& c : {Case{254, 0, 137923}, Case{254, std::nullopt, 137922}, Case{10, 0, 5431},
                        Case{300, std::nullopt, 162900}}) {
    const std::string image =
        CartridgeBuilder("x").SetSectorCount(c.sectors).SetTrailingByte(c.trailing).Build();
    EXPECT_EQ(image.size(), c.size) << c.sectors;
  }
  // With no SetTrailingByte call the image ends in a 0 byte; with 0xFF set, the last byte is that
  // value.
  EXPECT_EQ(CartridgeBuilder("x").Build().back(), '\0');
  EXPECT_EQ(CartridgeBuilder("x").SetTrailingByte(0xFF).Build().back(), '\xFF');
}

TEST(CartridgeBuilderTest, FreeSectorsCarryOnlyTheSectorHeader) {
  const Image image(CartridgeBuilder("KESTREL").Build());
  for (int sector = 0; sector < 254; ++sector) {
    SCOPED_TRACE(sector);
    EXPECT_EQ(image.Byte(sector, 0), 0x01);
    // Byte 1 counts down, from 254 at sector 0 to 1 at sector 253.
    EXPECT_EQ(image.Byte(sector, 1), 254 - sector);
    // The cartridge name is padded with blanks to 10 bytes.
    EXPECT_EQ(image.Field(sector, 4, 10), "KESTREL   ");
    EXPECT_EQ(image.Byte(sector, 14), SumMod255(image.Field(sector, 0, 14)));
    // When no record is in the sector, everything from the record header onward is zero.
    EXPECT_EQ(image.Field(sector, 15, 528), std::string(528, '\0'));
  }
}

TEST(CartridgeBuilderTest, SplitsFilesIntoRecordsInConsecutiveSectors) {
  const std::string game = Pattern(1200, 1);
  const std::string exact = Pattern(1024, 2);
  const Image image(
      CartridgeBuilder("tests").AddFile("game", game).AddFile("exactly2", exact).Build());

  struct Expected {
    int flags, number, length;
    std::string name, data;
  };
  // The 1200 bytes make records of 512, 512 and 176 bytes, while 1024 bytes fit exactly in two,
  // with no empty third record. The last record of each file has flags 0x06 and the others 0x04,
  // and record numbers start again at 0 for each file.
  const Expected expected[] = {
      {0x04, 0, 512, "game      ", game.substr(0, 512)},
      {0x04, 1, 512, "game      ", game.substr(512, 512)},
      {0x06, 2, 176, "game      ", game.substr(1024)},
      {0x04, 0, 512, "exactly2  ", exact.substr(0, 512)},
      {0x06, 1, 512, "exactly2  ", exact.substr(512)},
  };
  for (int sector = 0; sector < 5; ++sector) {
    SCOPED_TRACE(sector);
    const Expected& e = expected[sector];
    EXPECT_EQ(image.Flags(sector), e.flags);
    EXPECT_EQ(image.RecordNumber(sector), e.number);
    EXPECT_EQ(image.Length(sector), e.length);
    EXPECT_EQ(image.Name(sector), e.name);
    EXPECT_EQ(image.DataArea(sector), e.data + std::string(512 - e.data.size(), '\0'));
    EXPECT_EQ(image.Byte(sector, 29), SumMod255(image.Field(sector, 15, 14)));
    EXPECT_EQ(image.Byte(sector, 542), SumMod255(image.DataArea(sector)));
  }
  // Sector 5 is free, since the five records fill sectors 0 to 4.
  EXPECT_EQ(image.Length(5), 0);
  EXPECT_EQ(image.Name(5), std::string(10, '\0'));
}

TEST(CartridgeBuilderTest, EmptyFileIsOneEmptyLastRecord) {
  const Image image(CartridgeBuilder("x").AddFile("empty", "").AddFile("next", "H").Build());
  EXPECT_EQ(image.Name(0), "empty     ");
  // An empty file still takes a sector, with a zero length and the last-record flags, and the next
  // file starts after it.
  EXPECT_EQ(image.Flags(0), 0x06);
  EXPECT_EQ(image.Length(0), 0);
  EXPECT_EQ(image.Name(1), "next      ");
}

// The records of each named file, by record number, as found in the image.
std::map<std::string, std::map<int, std::string>> RecordsByName(const Image& image, int sectors) {
  std::map<std::string, std::map<int, std::string>> files;
  for (int sector = 0; sector < sectors; ++sector) {
    // Free sectors have length 0 and are skipped; emplace reports false when a name and record
    // number turn up a second time.
    if (image.Length(sector) == 0) continue;
    auto [it, added] =
        files[image.Name(sector)].emplace(image.RecordNumber(sector), image.Data(sector));
    EXPECT_TRUE(added) << "record placed twice, sector " << sector;
  }
  return files;
}

TEST(CartridgeBuilderTest, ScramblePlacesEveryRecordOnceDeterministically) {
  const std::string one = Pattern(5000, 3);  // 10 records
  const std::string two = Pattern(3000, 4);  // 6 records
  const std::string three = Pattern(100, 5);
  // 5000 bytes need 10 records (9*512 = 4608, leaving 392), 3000 bytes need 6 and 100 bytes need
  // one: 17 records in 20 sectors, with 3 free.
  auto build = [&](uint32_t seed) {
    return CartridgeBuilder("mix")
        .SetSectorCount(20)
        .AddFile("one", one)
        .AddFile("two", two)
        .AddFile("three", three)
        .Scramble(seed)
        .Build();
  };
  const Image image(build(7));
  // The same seed gives the same image, and another seed gives a different one.
  EXPECT_EQ(image.bytes(), build(7));
  EXPECT_NE(image.bytes(), build(8));

  const auto files = RecordsByName(image, 20);
  const std::map<std::string, std::string> expected = {
      {"one       ", one}, {"two       ", two}, {"three     ", three}};
  ASSERT_EQ(files.size(), expected.size());
  for (const auto& [name, contents] : expected) {
    std::string joined;
    int next = 0;
    // The inner map is ordered by record number, so the records join in order, and a missing
    // record breaks the count from 0.
    for (const auto& [number, data] : files.at(name)) {
      EXPECT_EQ(number, next++) << name;
      joined += data;
    }
    EXPECT_EQ(joined, contents) << name;
  }

  // Scrambled means not simply in ascending order: some record of "one" is
  // not in the sector of its record number.
  bool moved = false;
  for (int sector = 0; sector < 10; ++sector) {
    moved |= image.Name(sector) != "one       " || image.RecordNumber(sector) != sector;
  }
  EXPECT_TRUE(moved);
}

TEST(CartridgeBuilderTest, FilesAreLaidOutAroundPlacedRecords) {
  // The literal is split so the \x01 escape ends there; as one literal, the hex digits c, d, e and
  // f that follow would be read into it. The name is exactly 10 bytes and is stored as given.
  const std::string odd_name(
      "ab\x01"
      "cdefghi",
      10);
  const std::string game = Pattern(600, 6);
  const Image image(CartridgeBuilder("x")
                        .SetSectorCount(6)
                        .PlaceRecord(0, 0, "game", "copy")
                        .PlaceRecord(2, 9, odd_name, "odd", 0x02)
                        .AddFile("game", game)
                        .Build());
  // A placed record keeps its sector, with flags 0x06 when none are given, and the file of the
  // same name added later does not replace it.
  EXPECT_EQ(image.Name(0), "game      ");
  EXPECT_EQ(image.Data(0), "copy");
  EXPECT_EQ(image.Flags(0), 0x06);

  EXPECT_EQ(image.Name(2), odd_name);
  EXPECT_EQ(image.RecordNumber(2), 9);
  EXPECT_EQ(image.Flags(2), 0x02);
  EXPECT_EQ(image.Data(2), "odd");

  // The added file's 600 bytes fill the free sectors 1 and 3 as records 0 and 1, passing over the
  // placed sector 2.
  EXPECT_EQ(image.Data(1), game.substr(0, 512));
  EXPECT_EQ(image.Data(3), game.substr(512));
  EXPECT_EQ(image.RecordNumber(3), 1);
  // Sectors 4 and 5 are left free.
  EXPECT_EQ(image.Length(4), 0);
}

TEST(CartridgeBuilderTest, FailsOnImagesItCannotMake) {
  struct Case {
    const char* what;
    std::function<void()> build;
    int code;
  };
  // Some cases fail as soon as the builder is called and others only in Build. The last needs four
  // records in three sectors: one placed, two for the 513 bytes and one for "H".
  const Case cases[] = {
      {"long cartridge name", [] { CartridgeBuilder("elevenchars"); }, error::kBadFileName},
      {"long file name", [] { CartridgeBuilder("x").AddFile("elevenchars", "H"); },
       error::kBadFileName},
      {"record over 512 bytes",
       [] { CartridgeBuilder("x").PlaceRecord(0, 0, "a", std::string(513, 'd')); },
       error::kInvalidValue},
      {"two records in a sector",
       [] { CartridgeBuilder("x").PlaceRecord(3, 0, "a", "").PlaceRecord(3, 1, "a", "").Build(); },
       error::kInvalidValue},
      {"record past the last sector",
       [] { CartridgeBuilder("x").SetSectorCount(3).PlaceRecord(3, 0, "a", "").Build(); },
       error::kInvalidValue},
      {"more records than sectors",
       [] {
         CartridgeBuilder("x")
             .SetSectorCount(3)
             .PlaceRecord(0, 0, "a", "")
             .AddFile("b", std::string(513, 'd'))
             .AddFile("c", "H")
             .Build();
       },
       error::kDiskFull},
  };
  // A case that throws no Failure is reported with its description.
  for (const Case& c : cases) {
    try {
      c.build();
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), c.code) << c.what;
    }
  }
}

TEST(FileContentsTest, HeadersAndData) {
  const std::string basic = Bytes({0x00, 0x0A, 0x02, 0x00, 0xFB, 0x0D});  // 10 CLS
  // A header is nine bytes: a type, the data length as a word and three more words, all low byte
  // first; 32768 is written 0x00, 0x80.
  struct Case {
    const char* what;
    std::string contents;
    std::string expected;
  };
  // The number array's length of 13 is three bytes for one dimension of 2 plus two five-byte
  // numbers. The character array's 9 is a count, two dimension words and four characters, with "c"
  // padded by a blank to the row width of 2. The array letter goes into the high byte of the
  // second word: 0x81 for 'a' and 0xC2 for 'B'. A data file has no header, and 1000 is written
  // 0xE8, 0x03.
  const Case cases[] = {
      {"program", ProgramFile(basic, 10), Bytes({0, 6, 0, 0xCB, 0x5C, 6, 0, 10, 0}) + basic},
      {"program with variables, no autostart", ProgramFile("abcdef", FileHeaderFields::kNone, 4),
       Bytes({0, 6, 0, 0xCB, 0x5C, 4, 0, 0x00, 0x80}) + "abcdef"},
      {"code", CodeFile(32768, "xyz"),
       Bytes({3, 3, 0, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80}) + "xyz"},
      {"number array", NumberArrayFile('a', {1, 0.5}),
       Bytes({1,    13,   0,    0x00, 0x81, 0x00, 0x80, 0x00, 0x80,  // header
              1,    2,    0,                                         // one dimension of 2
              0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00})},
      {"character array", CharacterArrayFile('B', {"ab", "c"}),
       Bytes({2, 9, 0, 0x00, 0xC2, 0x00, 0x80, 0x00, 0x80,  // header
              2, 2, 0, 2, 0}) +                             // 2 rows of 2
           "abc "},
      {"data", DataFile("Hello\r"), "Hello\r"},
      {"odd header",
       HeaderedFile(
           {.type = 7, .data_length = 1000, .start = 1, .program_length = 2, .autostart = 3}, "z"),
       Bytes({7, 0xE8, 0x03, 1, 0, 2, 0, 3, 0}) + "z"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.contents, c.expected) << c.what;
}

}  // namespace
}  // namespace kestrel

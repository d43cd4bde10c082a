// Raw images: cartridges written out position by position and read back
// sector for sector; the layout as written; loops that start anywhere; bad
// positions that damage a sector and those that do not; blocks lost; images
// that give no cartridge.
#include "cartridge/raw_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartridge/cartridge_check.h"
#include "cartridge/cartridge_image.h"
#include "cartridge/sector.h"
#include "support/same_bytes.h"
#include "support/worn_cartridge.h"
#include "testkit/cartridge_builder.h"
#include "testkit/random_cartridge.h"

namespace kestrel {
namespace {

using testing::SameBytes;
using namespace std::string_literals;

// Where things lie among a sector's 773 positions as written.
constexpr size_t kPositions = 773;
// Sector 1 starts at position 773; these positions are counted within a sector. The header gap is
// 0–58, so the header sync starts at 59. The 15 header bytes start at 67. A second 59-position gap
// (82–140) puts the record sync at 141 and the 528 record bytes at 149–676. Filler at 677–772
// makes up the 773.
constexpr size_t kHeaderSync = 59;
constexpr size_t kHeaderBytes = 67;
constexpr size_t kRecordSync = 141;
constexpr size_t kRecordBytes = 149;
constexpr size_t kFiller = 677;

// A header with usage count 0, for tests where the header's content does not matter.
const RawImageHeader kHeader{"KESTREL 9.9", "Spectrum", "2024/05/17 21:04:09", 0};

// A raw image's header and its two runs of positions, apart and joined.
struct RawParts {
  // The header is the first 256 bytes. The rest is split in half: `data` holds one byte for each
  // position, and `info` holds that position's mark (0 for gap, 0x01 for recorded, with kRawBad
  // ORed in when bad).
  std::string header, data, info;

  explicit RawParts(const std::string& raw)
      : header(raw.substr(0, 256)),
        data(raw.substr(256, (raw.size() - 256) / 2)),
        info(raw.substr(256 + (raw.size() - 256) / 2)) {}
  std::string Joined() const { return header + data + info; }
  // Both runs turn by the same amount, so each position keeps its mark. For example, Rotate(5)
  // moves positions 0–4 to the end of each run, giving a loop whose recording began inside sector
  // 0's first gap.
  void Rotate(size_t by) {
    data = data.substr(by) + data.substr(0, by);
    info = info.substr(by) + info.substr(0, by);
  }
};

// Reads the byte as unsigned, so values at or above 0x80 compare as 128–255 and not as negative
// chars.
std::uint8_t U8(char byte) { return static_cast<uint8_t>(byte); }

// Three used sectors of different bytes and one free, the write-protect
// byte 0.
std::string SmallCartridge() {
  std::string file(1300, '\0');
  // The modulo binds before the addition, so bytes run from 'A' (65) up to 255 in steps of 7
  // modulo 191, and neighbouring bytes always differ.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>('A' + i * 7 % 191);
  return CartridgeBuilder("raw").SetSectorCount(4).AddFile("data", file).Build();
}

// Clears the last byte of the image, the write-protect byte. The round trip below expects that
// byte to be 0 for every image it compares.
std::string WithoutWriteProtect(std::string image) {
  image.back() = '\0';
  return image;
}

TEST(RawImageTest, SoundCartridgesComeBackByteForByte) {
  std::vector<std::string> images = {SmallCartridge(), testing::WornCartridge(0)};
  for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    images.push_back(WithoutWriteProtect(RandomCartridge(seed)));
  }
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    // Precondition: a sector named by SectorsUnmarkedForRaw would not come back as written, so
    // each image must name none.
    ASSERT_TRUE(SectorsUnmarkedForRaw(images[i]).empty());
    const RawReading reading = ReadRawImage(WriteRawImage(images[i], kHeader));
    EXPECT_EQ(reading.problem, "");
    EXPECT_TRUE(SameBytes(reading.image, images[i]));
    EXPECT_TRUE(reading.lost.empty());
    EXPECT_TRUE(reading.damaged.empty());
  }
}

TEST(RawImageTest, WritesTheHeaderAndSeventyThreeHundredPositionsASector) {
  const std::string image = SmallCartridge();
  const RawImageHeader header{"KESTREL 1.2.3", "Spectrum", "2024/05/17 21:04:09", 0x01020304};
  const std::string raw = WriteRawImage(image, header);
  // 256 header bytes, plus two bytes (data and info) for each of the 4 × 773 positions: 6440 bytes
  // in all.
  ASSERT_EQ(raw.size(), 256 + 2 * 4 * kPositions);

  // "RAWMDV", then the version byte 0 at offset 6, the creator at 7–36, the machine at 37–56 and
  // the date at 57–75. The usage count follows as four bytes, least significant first, so
  // 0x01020304 is written 04 03 02 01. The remaining bytes stay zero.
  std::string expected_header = "RAWMDV\0KESTREL 1.2.3"s;
  expected_header.resize(37, '\0');
  expected_header += "Spectrum";
  expected_header.resize(57, '\0');
  expected_header += "2024/05/17 21:04:09\x04\x03\x02\x01";
  expected_header.resize(256, '\0');
  const RawParts parts(raw);
  EXPECT_TRUE(SameBytes(parts.header, expected_header));

  const std::string gap(59, '\0');
  const std::string sync = "\0\0\0\0\0\0\xFF\xFF"s;
  std::string data;
  std::string info;
  for (int i = 0; i < 4; ++i) {
    const std::string_view sector = SectorAt(image, i);
    data += gap + sync + std::string(sector.substr(0, 15)) + gap + sync +
            std::string(sector.substr(15)) + std::string(96, '\xFC');
    // Gaps are marked 0. Every other position is marked 0x01, sync and filler included.
    info += gap + std::string(8 + 15, '\x01') + gap + std::string(8 + 528 + 96, '\x01');
  }
  EXPECT_TRUE(SameBytes(parts.data, data));
  EXPECT_TRUE(SameBytes(parts.info, info));

  const RawReading reading = ReadRawImage(raw);
  EXPECT_EQ(reading.header.creator, header.creator);
  EXPECT_EQ(reading.header.machine, "Spectrum");
  EXPECT_EQ(reading.header.date, header.date);
  EXPECT_EQ(reading.header.usage_count, 0x01020304u);
}

// A 40-byte creator is cut to its 30-byte room, a 25-byte machine to 20, and a 21-byte date to 19.
// Each field then fills its room with no zero after it, so reading must stop at the field's end
// and still return it whole.
TEST(RawImageTest, FieldsAreCutToTheirRoomAndAFullOneHasNoEnd) {
  const RawImageHeader header{std::string(40, 'c'), std::string(25, 'm'), "2024/05/17 21:04:09xx",
                              0};
  const RawParts parts(WriteRawImage(SmallCartridge(), header));
  EXPECT_EQ(parts.header.substr(7, 30), std::string(30, 'c'));
  EXPECT_EQ(parts.header.substr(37, 20), std::string(20, 'm'));
  EXPECT_EQ(parts.header.substr(57, 19), "2024/05/17 21:04:09");
  const RawReading reading = ReadRawImage(parts.Joined());
  EXPECT_EQ(reading.header.creator, std::string(30, 'c'));
  EXPECT_EQ(reading.header.machine, std::string(20, 'm'));
}

// Loops that read whole: started anywhere, and with the longer run of zeros
// before a sync that real heads record. `first` is the sector read first.
TEST(RawImageTest, ALoopStartingAnywhereReadsWhole) {
  const std::string image = SmallCartridge();
  // The expected first sector follows the start. Starting 200 into sector 1's record bytes, or 3
  // into its record sync, makes sector 2 come first. Starting 5 into sector 0's header bytes still
  // gives sector 0 first, and starting 10 into its filler gives sector 1.
  const struct {
    const char* what;
    size_t start;
    int first;
  } cases[] = {
      {"inside a record block", kPositions + kRecordBytes + 200, 2},
      {"inside a header block", kHeaderBytes + 5, 0},
      {"inside the filler", kFiller + 10, 1},
      {"inside a gap", 5, 0},
      {"on a sync", kPositions + kRecordSync + 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawParts parts(WriteRawImage(image, kHeader));
    parts.Rotate(c.start);
    const RawReading reading = ReadRawImage(parts.Joined());
    EXPECT_TRUE(reading.lost.empty());
    ASSERT_EQ(reading.image.size(), image.size());
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(SectorAt(reading.image, i), SectorAt(image, (c.first + i) % 4)) << "sector " << i;
    }
  }

  RawParts longer(WriteRawImage(image, kHeader));
  // Marks the last four positions of sector 0's record gap as recorded. Their data bytes are
  // zeros, so the sync is preceded by ten recorded zeros instead of six.
  for (size_t k = kRecordSync - 4; k < kRecordSync; ++k) longer.info[k] = '\x01';
  EXPECT_TRUE(SameBytes(ReadRawImage(longer.Joined()).image, image));
}

// A bad position of sector 1 (used) at `at` among its positions.
TEST(RawImageTest, BadPositionsDamageTheSectorTheyFallIn) {
  const std::string image = SmallCartridge();
  const struct {
    const char* what;
    size_t at;
    SectorVerdict verdict;
    int64_t checksum;  // the byte made to fail, -1 for none
  } cases[] = {
      {"header byte", kHeaderBytes + 1, SectorVerdict::kDamagedHeader, sector::kHeaderChecksum},
      {"header sync", kHeaderSync + 7, SectorVerdict::kDamagedHeader, sector::kHeaderChecksum},
      {"descriptor byte", kRecordBytes + 3, SectorVerdict::kDamagedDescriptor,
       sector::kRecordChecksum},
      {"record sync", kRecordSync + 2, SectorVerdict::kDamagedDescriptor, sector::kRecordChecksum},
      {"data byte", kRecordBytes + 15 + 100, SectorVerdict::kDamagedData, sector::kDataChecksum},
      {"data checksum", kRecordBytes + 527, SectorVerdict::kDamagedData, sector::kDataChecksum},
      {"first gap", 10, SectorVerdict::kUsed, -1},
      {"second gap", kHeaderBytes + 15 + 30, SectorVerdict::kUsed, -1},
      {"filler", kFiller + 50, SectorVerdict::kUsed, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawParts parts(WriteRawImage(image, kHeader));
    // ORing keeps the position's existing gap or recorded mark and adds the bad bit, within sector
    // 1's positions.
    parts.info[kPositions + c.at] |= kRawBad;
    const RawReading reading = ReadRawImage(parts.Joined());
    EXPECT_TRUE(reading.lost.empty());
    ASSERT_EQ(reading.image.size(), image.size());
    const CartridgeImage read(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(reading.image.data()), reading.image.size()));
    const CartridgeCheck check = CheckCartridge(read);
    EXPECT_EQ(check.sectors[1].verdict, c.verdict);
    // A bad position in a gap or in the filler damages nothing, so the count is 0 there and 1 in
    // every other case.
    EXPECT_EQ(check.DamagedSectors(), c.checksum < 0 ? 0 : 1);
    // Nothing but the checksum changes.
    for (int64_t i = 0; i < kSectorSize; ++i) {
      if (i == c.checksum) continue;
      EXPECT_EQ(reading.image[static_cast<size_t>(kSectorSize + i)],
                image[static_cast<size_t>(kSectorSize + i)])
          << "byte " << i;
    }
    if (c.checksum < 0) {
      EXPECT_TRUE(reading.damaged.empty());
    } else {
      ASSERT_EQ(reading.damaged.size(), 1u);
      EXPECT_EQ(reading.damaged[0].index, 1);
      // The damaged entry carries the sector number, taken from byte 1 of sector 1 as written.
      EXPECT_EQ(reading.damaged[0].number, U8(image[kSectorSize + 1]));
      EXPECT_EQ(reading.damaged[0].bad_positions, 1);
    }
  }
}

TEST(RawImageTest, AFreeSectorWithBadDataBytesReadsDamaged) {
  const std::string image = SmallCartridge();
  // Sector 3 is free before the round trip, so its damaged verdict afterwards can come only from
  // the two bad positions, 300 and 301 bytes into its record.
  ASSERT_EQ(JudgeSector(SectorAt(image, 3)), SectorVerdict::kFree);
  RawParts parts(WriteRawImage(image, kHeader));
  parts.info[3 * kPositions + kRecordBytes + 300] |= kRawBad;
  parts.info[3 * kPositions + kRecordBytes + 301] |= kRawBad;
  const RawReading reading = ReadRawImage(parts.Joined());
  EXPECT_TRUE(IsDamaged(JudgeSector(SectorAt(reading.image, 3))));
  ASSERT_EQ(reading.damaged.size(), 1u);
  EXPECT_EQ(reading.damaged[0].index, 3);
  EXPECT_EQ(reading.damaged[0].bad_positions, 2);
}

// Sector 1's blocks taken off the loop (made a gap) or cut short.
TEST(RawImageTest, BlocksWithoutTheirPartnerAreLostAndTold) {
  const std::string image = SmallCartridge();
  // With sector 1 dropped, the expected image is the three untouched sectors followed by a zero
  // write-protect byte.
  const std::string others = std::string(SectorAt(image, 0)) + std::string(SectorAt(image, 2)) +
                             std::string(SectorAt(image, 3)) + '\0';
  // Positions are counted from the loop start: sector 1's record bytes begin at 773 + 149 = 922,
  // and its header bytes at 773 + 67 = 840.
  const int64_t record_at = static_cast<int64_t>(kPositions + kRecordBytes);
  const int number = U8(image[kSectorSize + 1]);
  using Kind = LostBlock::Kind;
  const struct {
    const char* what;
    size_t gap_from, gap_to;  // among sector 1's positions
    std::vector<LostBlock> lost;
  } cases[] = {
      {"header gone",
       kHeaderSync,
       kHeaderBytes + 15,
       {{Kind::kRecordWithoutHeader, record_at, false, 0, 528}}},
      {"record gone",
       kRecordSync,
       kPositions,
       {{Kind::kHeaderWithoutRecord, static_cast<int64_t>(kPositions + kHeaderBytes), true, number,
         15}}},
      {"record cut short",
       kRecordBytes + 300,
       kRecordBytes + 310,
       {{Kind::kHeaderWithoutRecord, static_cast<int64_t>(kPositions + kHeaderBytes), true, number,
         15},
        {Kind::kCutShort, record_at, false, 0, 300}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawParts parts(WriteRawImage(image, kHeader));
    // Setting a mark to 0 turns that position into gap. "Header gone" clears 59–81, so the record
    // has no header. "Record gone" clears 141–772. "Record cut short" clears 449–458, so the
    // record stops after 300 bytes and the header is also left without a partner.
    for (size_t k = c.gap_from; k < c.gap_to; ++k) parts.info[kPositions + k] = '\0';
    const RawReading reading = ReadRawImage(parts.Joined());
    EXPECT_TRUE(SameBytes(reading.image, others));
    ASSERT_EQ(reading.lost.size(), c.lost.size());
    for (size_t i = 0; i < c.lost.size(); ++i) {
      EXPECT_EQ(reading.lost[i].kind, c.lost[i].kind);
      EXPECT_EQ(reading.lost[i].position, c.lost[i].position);
      EXPECT_EQ(reading.lost[i].header, c.lost[i].header);
      EXPECT_EQ(reading.lost[i].sector_number, c.lost[i].sector_number);
      EXPECT_EQ(reading.lost[i].length, c.lost[i].length);
    }
  }
}

TEST(RawImageTest, ImagesThatGiveNoCartridgeAreRefused) {
  const std::string raw = WriteRawImage(SmallCartridge(), kHeader);
  std::string version = raw;
  // Offset 6 is the version byte; only 0 is read.
  version[6] = 1;
  RawParts no_gap(raw);
  no_gap.info.assign(no_gap.info.size(), '\x01');
  RawParts all_gap(raw);
  all_gap.info.assign(all_gap.info.size(), '\0');
  RawParts no_sync(raw);
  for (size_t k = 0; k < no_sync.data.size(); ++k) {
    if (U8(no_sync.data[k]) == 0xFF) no_sync.data[k] = '\xFE';
  }
  // A whole raw image is 256 bytes plus two for each position, so one extra byte makes its length
  // odd. The loop cases keep a sound header but give no block. Marks of all 1 leave no gap, and
  // marks of all 0 leave nothing recorded. Turning every 0xFF data byte into 0xFE removes the sync
  // marks.
  const struct {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"version 1", version, "a raw image of version 1, which is not read (only 0 is)"},
      {"odd length", raw + "x",
       "a raw image cut short (" + std::to_string(raw.size() + 1) +
           " bytes; a raw image is 256 bytes and two for each position)"},
      {"short header", "RAWMDV\0\0"s, "not a raw image (its header is cut short)"},
      {"no gap", no_gap.Joined(), "no sector found on its loop"},
      {"all gap", all_gap.Joined(), "no sector found on its loop"},
      {"no sync", no_sync.Joined(), "no sector found on its loop"},
      {"no positions", raw.substr(0, 256), "no sector found on its loop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RawReading reading = ReadRawImage(c.bytes);
    EXPECT_EQ(reading.problem, c.problem);
    // A refused image yields no cartridge bytes at all.
    EXPECT_EQ(reading.image, "");
  }
}

TEST(RawImageTest, SectorsWhoseFlagsMarkNoBlocksAreNamed) {
  std::string image = SmallCartridge();
  // Sector 0's header flag becomes 0x02, and sector 2's record flags get bit 0 set. The result
  // names exactly those two indices in ascending order, and sectors 1 and 3 stay unnamed.
  image[sector::kHeaderFlag] = '\x02';
  image[2 * kSectorSize + sector::kRecordFlags] |= 1;
  EXPECT_EQ(SectorsUnmarkedForRaw(image), (std::vector<int>{0, 2}));
}

}  // namespace
}  // namespace kestrel

// The sector module on its own: a sector written through it decodes back to
// the record put in, its checksums are the Interface 1's sums modulo 255, and
// every verdict comes out for the sector that earns it.
#include "cartridge/sector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {
namespace {

size_t At(int64_t offset) { return static_cast<size_t>(offset); }

uint8_t Byte(const std::string& sector, int64_t offset) {
  return static_cast<uint8_t>(sector[At(offset)]);
}

// A sealed sector of a cartridge named "tapes", holding `data` as record
// `number` of "game" when `data` is not empty.
std::string Sector(std::string_view data, int number = 3, uint8_t flags = kSavedFileFlag) {
  std::string sector(At(kSectorSize), '\0');
  WriteSectorHeader(sector, kFormattedHeaderFlag, 200, "tapes     ");
  if (!data.empty()) WriteRecord(sector, flags, number, "game      ", data);
  SealSector(sector);
  return sector;
}

TEST(SectorTest, WrittenRecordDecodesBack) {
  const std::string data(300, 'x');
  const std::string sector = Sector(data, 7, kSavedFileFlag | kEndOfFileFlag);
  const std::optional<RecordDescriptor> record = DecodeDescriptor(sector);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->number, 7);
  EXPECT_EQ(record->length, 300);
  EXPECT_EQ(record->name, "game      ");
  EXPECT_TRUE(record->EndsFile());
  EXPECT_TRUE(record->HoldsRecord());
  // The length low byte first, the data in the data area and zeros after it.
  EXPECT_EQ(Byte(sector, sector::kRecordLength), 300 % 256);
  EXPECT_EQ(Byte(sector, sector::kRecordLength + 1), 1);
  EXPECT_EQ(sector.substr(At(sector::kRecordData), 301), data + '\0');
  EXPECT_EQ(Byte(sector, sector::kSectorNumber), 200);
  EXPECT_EQ(sector.substr(At(sector::kCartridgeName), 10), "tapes     ");
  EXPECT_EQ(JudgeSector(sector), SectorVerdict::kUsed);
  EXPECT_TRUE(SectorChecksumsHold(sector));
}

TEST(SectorTest, ChecksumsAreSumsModulo255) {
  EXPECT_EQ(SectorChecksum(""), 0);
  EXPECT_EQ(SectorChecksum(std::string(1, '\xFE')), 254);
  EXPECT_EQ(SectorChecksum(std::string(1, '\xFF')), 0);
  EXPECT_EQ(SectorChecksum(std::string(2, '\xFF')), 0);
  EXPECT_EQ(SectorChecksum(std::string(3, '\x80')), 384 % 255);

  // Each checksum byte of a written sector against a sum taken here.
  const std::string sector = Sector("abc");
  const auto sum = [&](int64_t first, int64_t end) {
    unsigned total = 0;
    for (int64_t at = first; at < end; ++at) total += Byte(sector, at);
    return total % 255;
  };
  EXPECT_EQ(Byte(sector, sector::kHeaderChecksum), sum(0, 14));
  EXPECT_EQ(Byte(sector, sector::kRecordChecksum), sum(15, 29));
  EXPECT_EQ(Byte(sector, sector::kDataChecksum), sum(30, 542));
}

TEST(SectorTest, EachVerdictForTheSectorThatEarnsIt) {
  struct Case {
    const char* what;
    std::string sector;
    SectorVerdict verdict;
  };
  const auto changed = [](std::string sector, int64_t at, int add) {
    sector[At(at)] = static_cast<char>(sector[At(at)] + add);
    return sector;
  };
  const auto claiming = [](int length) {
    std::string sector = Sector("abc");
    sector[At(sector::kRecordLength)] = static_cast<char>(length & 0xFF);
    sector[At(sector::kRecordLength + 1)] = static_cast<char>(length >> 8);
    SealSector(sector);
    return sector;
  };
  std::string mark = Sector("");
  mark[At(sector::kRecordFlags)] = static_cast<char>(kEndOfFileFlag);
  const Case cases[] = {
      {"a record", Sector("abc"), SectorVerdict::kUsed},
      {"512 bytes", Sector(std::string(512, 'z')), SectorVerdict::kUsed},
      {"free", Sector(""), SectorVerdict::kFree},
      {"free with stale data", changed(Sector(""), 100, 9), SectorVerdict::kFree},
      {"formatting mark, checksums broken", mark, SectorVerdict::kFormattingMark},
      {"header byte changed", changed(Sector("abc"), sector::kCartridgeName, 1),
       SectorVerdict::kDamagedHeader},
      {"descriptor byte changed", changed(Sector("abc"), sector::kRecordName, 1),
       SectorVerdict::kDamagedDescriptor},
      {"length 513", claiming(513), SectorVerdict::kDamagedLength},
      {"data byte changed", changed(Sector("abc"), sector::kRecordData, 1),
       SectorVerdict::kDamagedData},
      {"data checksum changed", changed(Sector("abc"), sector::kDataChecksum, 1),
       SectorVerdict::kDamagedData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JudgeSector(c.sector), c.verdict);
    EXPECT_EQ(IsDamaged(c.verdict), c.verdict != SectorVerdict::kUsed &&
                                        c.verdict != SectorVerdict::kFree &&
                                        c.verdict != SectorVerdict::kFormattingMark);
  }
  EXPECT_FALSE(SectorChecksumsHold(changed(Sector(""), 100, 9)));
}

TEST(SectorTest, DescriptorOfASectorCutShort) {
  const std::string sector = Sector("abc", 2);
  // Cut before the record length's second byte: no descriptor.
  EXPECT_FALSE(DecodeDescriptor(std::string_view(sector).substr(0, 18)));
  // Cut inside the name: the bytes of it that are there.
  const struct {
    size_t kept;
    std::string_view name;
  } cases[] = {{19, ""}, {23, "game"}, {29, "game      "}, {30, "game      "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    const auto record = DecodeDescriptor(std::string_view(sector).substr(0, c.kept));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->number, 2);
    EXPECT_EQ(record->length, 3);
    EXPECT_EQ(record->name, c.name);
  }
  // A free sector and a garbage length hold no record.
  EXPECT_FALSE(DecodeDescriptor(Sector(""))->HoldsRecord());
  std::string garbage = sector;
  garbage[At(sector::kRecordLength + 1)] = 2;
  EXPECT_FALSE(DecodeDescriptor(garbage)->HoldsRecord());
}

}  // namespace
}  // namespace kestrel

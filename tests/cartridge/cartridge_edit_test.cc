// Changes made to a cartridge image in memory: only the bytes a change
// concerns are written, with the checksums they are under sealed by the test's
// own sum, everything else (damage, stale free sectors, formatting marks, the
// write-protect byte) kept; every refusal leaves no image; a formatted
// cartridge is what pack leaves free.
#include "cartridge/cartridge_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cartridge/pack_cartridge.h"
#include "cartridge/sector.h"
#include "support/cartridge_layout.h"
#include "support/tape_bytes.h"
#include "support/worn_cartridge.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::kSector;
using testing::SectorSum;

// Builds the 12-sector cartridge in RefusalsGiveNoImage.
const std::string& kBasic = testing::WornProgramBasic();

// The worn cartridge with write-protect byte 7, which every edit keeps.
std::string WornImage() { return testing::WornCartridge(7); }

// Judges each whole kSector slice; a trailing partial slice, such as the image's final byte, is
// skipped.
std::vector<SectorVerdict> Verdicts(std::string_view image) {
  std::vector<SectorVerdict> verdicts;
  for (size_t at = 0; at + kSector <= image.size(); at += kSector) {
    verdicts.push_back(JudgeSector(image.substr(at, kSector)));
  }
  return verdicts;
}

// The positions at which two images of one length differ.
std::set<size_t> Differences(std::string_view before, std::string_view after) {
  std::set<size_t> at;
  // Indexes after by before's positions, so after must be at least as long.
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) at.insert(i);
  }
  return at;
}

TEST(CartridgeEditTest, RelabelWritesOnlyEveryHeaderName) {
  const std::string before = WornImage();
  const CartridgeEdit edit = RelabelCartridge(before, "bench");
  ASSERT_TRUE(edit.ok()) << edit.problem;
  ASSERT_EQ(edit.image.size(), before.size());
  // Exactly 20 sectors are reported as changed.
  EXPECT_EQ(edit.sectors.size(), 20u);
  for (size_t sector = 0; sector < 20; ++sector) {
    SCOPED_TRACE(sector);
    const size_t at = sector * kSector;
    EXPECT_EQ(edit.image.substr(at + 4, 10), "bench     ");
    // The header checksum at byte 14 must equal the test's own sum of bytes 0 to 13.
    EXPECT_EQ(static_cast<uint8_t>(edit.image[at + 14]), SectorSum(edit.image, at, at + 14));
    // Everything outside bytes 4-14 of the sector as it was.
    EXPECT_EQ(edit.image.substr(at, 4), before.substr(at, 4));
    EXPECT_EQ(edit.image.substr(at + 15, kSector - 15), before.substr(at + 15, kSector - 15));
  }
  // The trailing write-protect byte stays 7.
  EXPECT_EQ(edit.image.back(), 7);
  // Relabelling changes no sector's verdict, whether damaged, free or holding a record.
  EXPECT_EQ(Verdicts(edit.image), Verdicts(before));
  // Ten blanks name no cartridge; all ten bytes are the name's.
  EXPECT_EQ(RelabelCartridge(before, "").image.substr(4, 10), "          ");
  // The offset picks the name field of the last of the 20 sectors, showing that a ten-character
  // name fills the field with no padding.
  EXPECT_EQ(RelabelCartridge(before, "ABCDEFGHIJ").image.substr(20 * kSector - kSector + 4, 10),
            "ABCDEFGHIJ");
}

TEST(CartridgeEditTest, AutostartWritesOnlyTheProgramsHeaderAndDataChecksum) {
  const std::string before = WornImage();
  struct Case {
    std::optional<int> line;
    uint8_t low, high;
  };
  // A line of 9999 is 0x270F, stored low byte first as 0x0F then 0x27; no line stores 0xFFFF.
  for (const Case& c : {Case{0, 0, 0}, Case{9999, 0x0F, 0x27}, Case{std::nullopt, 0xFF, 0xFF}}) {
    // A case with no line is traced as -1.
    SCOPED_TRACE(c.line.value_or(-1));
    // The name as typed: padded with blanks to the catalogue's 10 bytes.
    const CartridgeEdit edit = SetAutostartLine(before, "run", c.line);
    ASSERT_TRUE(edit.ok()) << edit.problem;
    EXPECT_EQ(edit.sectors, std::vector<int>{0});
    EXPECT_EQ(static_cast<uint8_t>(edit.image[37]), c.low);
    EXPECT_EQ(static_cast<uint8_t>(edit.image[38]), c.high);
    // The data checksum at 542 covers bytes 30 to 541.
    EXPECT_EQ(static_cast<uint8_t>(edit.image[542]), SectorSum(edit.image, 30, 542));
    std::set<size_t> expected = {37, 38, 542};
    // Drops any position that already held its new value, so a byte unchanged by the edit is not
    // expected to differ.
    std::erase_if(expected, [&](size_t at) { return before[at] == edit.image[at]; });
    EXPECT_EQ(Differences(before, edit.image), expected);
    EXPECT_EQ(Verdicts(edit.image), Verdicts(before));
  }
}

TEST(CartridgeEditTest, RefusalsGiveNoImage) {
  std::string header_damaged = WornImage();
  // Flips one bit of sector 12's header checksum, so its check fails.
  header_damaged[12 * kSector + 14] ^= 0x01;
  const std::string damaged_program = CartridgeBuilder("work")
                                          .SetSectorCount(12)
                                          .AddFile("run", ProgramFile(kBasic, 10))
                                          .DamageSector(0)
                                          .Build();
  struct Case {
    CartridgeEdit edit;
    std::string problem;
  };
  // "Run" is refused while "run" is found, so names are matched case by case; "code" and "lost"
  // exist but are not programs.
  const Case cases[] = {
      {RelabelCartridge(WornImage(), "elevenchars"),
       "a cartridge's name has at most 10 characters, \"elevenchars\" has 11"},
      {RelabelCartridge(header_damaged, "bench"),
       "sector 12 (number 8) has a header checksum that fails; it is not rewritten"},
      {SetAutostartLine(WornImage(), "nothing", 10), "no file named \"nothing\""},
      {SetAutostartLine(WornImage(), "Run", 10), "no file named \"Run\""},
      {SetAutostartLine(WornImage(), "code", 10), "\"code\" is not a program"},
      {SetAutostartLine(WornImage(), "lost", 10), "\"lost\" is not a program"},
      {SetAutostartLine(WornImage(), "run", 10000),
       "line 10000 for \"run\" is out of range 0-9999"},
      {SetAutostartLine(WornImage(), "run", -1), "line -1 for \"run\" is out of range 0-9999"},
      {SetAutostartLine(damaged_program, "run", 20),
       "\"run\" has record 0 in damaged sector 0 (number 12); it is not rewritten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // Each refusal carries its message with an empty image and no sectors.
    EXPECT_EQ(c.edit.problem, c.problem);
    EXPECT_EQ(c.edit.image, "");
    EXPECT_TRUE(c.edit.sectors.empty());
  }
}

TEST(CartridgeEditTest, FormattedCartridgeIsWhatPackLeavesFree) {
  for (const int count : {10, 100, 254}) {
    SCOPED_TRACE(count);
    const std::string image = FormattedCartridge("blank", count);
    ASSERT_EQ(image.size(), static_cast<size_t>(count) * kSector + 1);
    // A formatted image ends in write-protect byte 0.
    EXPECT_EQ(image.back(), 0);
    for (int sector = 0; sector < count; ++sector) {
      const std::string_view bytes = std::string_view(image).substr(sector * kSector, kSector);
      EXPECT_EQ(JudgeSector(bytes), SectorVerdict::kFree);
      EXPECT_TRUE(SectorChecksumsHold(bytes));
      // Byte 1 counts down: with 254 sectors, sector 0 holds 254 and the last sector holds 1.
      EXPECT_EQ(static_cast<uint8_t>(bytes[1]), count - sector);
      EXPECT_EQ(bytes.substr(4, 10), "blank     ");
    }
  }
  const PackResult packed = PackTapes(
      {{"one.tap", testing::TapeOf(3, "one", std::string(1000, 'x'), 32768, 0)}}, "blank");
  ASSERT_TRUE(packed.ok()) << packed.problem;
  const std::string formatted = FormattedCartridge("blank", 254);
  int free_sectors = 0;
  for (size_t sector = 0; sector < 254; ++sector) {
    const std::string packed_sector = packed.image.substr(sector * kSector, kSector);
    // A sector whose bytes 17 and 18 are both zero must match the formatted image byte for byte.
    if (packed_sector[17] != 0 || packed_sector[18] != 0) continue;  // holds a record
    ++free_sectors;
    EXPECT_EQ(packed_sector, formatted.substr(sector * kSector, kSector)) << sector;
  }
  // 254 sectors minus 252 free leaves 2 sectors holding the packed tape.
  EXPECT_EQ(free_sectors, 252);
  // The packed image's final write-protect byte matches the formatted one.
  EXPECT_EQ(packed.image.back(), formatted.back());
}

}  // namespace
}  // namespace kestrel

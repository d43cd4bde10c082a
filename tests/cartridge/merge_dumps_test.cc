// The merge of several dumps of one cartridge: dumps spoiled in other places,
// started elsewhere on the loop and lacking stretches merge back to the
// original wherever any of them held a sound copy; what no dump held soundly
// is named with the record it breaks; disagreeing sound copies are decided
// by most dumps; dumps of another cartridge are refused.
#include "cartridge/merge_dumps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/same_bytes.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::kSector;
using testing::SameBytes;

std::string Bytes(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7 * seed) % 251);
  return bytes;
}

// 254 sectors: four files in 27 scrambled sectors, the rest free.
std::string Original() {
  return CartridgeBuilder("rescue")
      .AddFile("screen", CodeFile(16384, Bytes(6912, 1)))
      .AddFile("code", CodeFile(32768, Bytes(3000, 2)))
      .AddFile("notes", DataFile("N" + Bytes(2000, 3)))
      .AddFile("tiny", CodeFile(40000, Bytes(600, 4)))
      .Scramble(11)
      .Build();
}

int Sectors(std::string_view image) { return static_cast<int>(image.size() / kSector); }
std::string_view SectorOf(std::string_view image, int position) {
  return image.substr(static_cast<size_t>(position) * kSector, kSector);
}
int NumberAt(std::string_view image, int position) {
  return static_cast<uint8_t>(SectorOf(image, position)[1]);
}
bool UsedAt(std::string_view image, int position) {
  const std::string_view sector = SectorOf(image, position);
  return sector[17] != 0 || sector[18] != 0;
}

enum class Part { kHeader, kDescriptor, kData };

// Spoils one byte of the part, so that its checksum no longer holds.
void Spoil(std::string& image, int position, Part part) {
  const size_t within = part == Part::kHeader ? 6 : part == Part::kDescriptor ? 22 : 300;
  image[static_cast<size_t>(position) * kSector + within] ^= 0x5A;
}

// The image read from the loop starting at `first`; the write-protect byte
// stays last.
std::string Rotated(const std::string& image, int first) {
  const size_t split = static_cast<size_t>(first) * kSector;
  const size_t end = image.size() - 1;
  return image.substr(split, end - split) + image.substr(0, split) + image.back();
}

// The image without the sectors `from` to `to` (inclusive).
std::string Without(const std::string& image, int from, int to) {
  return image.substr(0, static_cast<size_t>(from) * kSector) +
         image.substr(static_cast<size_t>(to + 1) * kSector);
}

// Where `number` lies in `image`, read from every sector's header.
int PositionOf(std::string_view image, int number) {
  for (int position = 0; position < Sectors(image); ++position) {
    if (NumberAt(image, position) == number) return position;
  }
  return -1;
}

MergedDumps Merge(const std::vector<std::string>& dumps) {
  return MergeDumps(std::vector<std::string_view>(dumps.begin(), dumps.end()));
}

TEST(MergeDumpsTest, OneSoundDumpIsItself) {
  const std::string original = Original();
  const MergedDumps merged = Merge({original});
  ASSERT_FALSE(merged.refused());
  EXPECT_TRUE(SameBytes(merged.image, original));
  EXPECT_TRUE(merged.unresolved.empty());
  EXPECT_TRUE(merged.disagreements.empty());
  ASSERT_EQ(merged.files.size(), 4u);
  for (const FileOutcome& file : merged.files) {
    EXPECT_TRUE(file.complete_before && file.complete_after) << file.name;
  }
}

// Three dumps of the original, each spoiled elsewhere. With U the used
// sectors past the first, in image order:
//   dump 1: data of U0-U9, descriptors of U10-U14, headers of U15-U19 and the
//           stale data of five free sectors (no damage: it is never read);
//   dump 2: started 100 sectors on; data of U5-U9, headers of U0-U2 and U19;
//   dump 3: started 37 sectors on, lacking the stretch from U8 to U9; data of
//           U7, header of U19.
// U7-U9 have no sound copy anywhere; U19's number no dump can read.
TEST(MergeDumpsTest, SpoiledRotatedAndCutDumpsMergeBackToTheOriginal) {
  const std::string original = Original();
  std::vector<int> used, free;
  for (int position = 1; position < Sectors(original); ++position) {
    (UsedAt(original, position) ? used : free).push_back(position);
  }
  ASSERT_GE(used.size(), 20u);
  auto numbers = [&](size_t from, size_t to) {
    std::vector<int> list;
    for (size_t u = from; u <= to; ++u) list.push_back(NumberAt(original, used[u]));
    std::sort(list.begin(), list.end());
    return list;
  };

  std::string first = original, second = original, third = original;
  for (int u = 0; u <= 9; ++u) Spoil(first, used[u], Part::kData);
  for (int u = 10; u <= 14; ++u) Spoil(first, used[u], Part::kDescriptor);
  for (int u = 15; u <= 19; ++u) Spoil(first, used[u], Part::kHeader);
  for (int f = 0; f < 5; ++f) Spoil(first, free[f], Part::kData);
  for (int u = 5; u <= 9; ++u) Spoil(second, used[u], Part::kData);
  for (int u : {0, 1, 2, 19}) Spoil(second, used[u], Part::kHeader);
  Spoil(third, used[7], Part::kData);
  Spoil(third, used[19], Part::kHeader);
  std::vector<int> cut;
  for (int position = used[8]; position <= used[9]; ++position) {
    cut.push_back(NumberAt(original, position));
  }
  std::sort(cut.begin(), cut.end());
  third = Rotated(Without(third, used[8], used[9]), 37);
  second = Rotated(second, 100);

  const MergedDumps merged = Merge({first, second, third});
  ASSERT_FALSE(merged.refused());

  // The original in its own order, less the sector no dump could number;
  // the sectors without a sound copy as some dump held them, the free ones
  // with the first dump's stale data.
  const std::set<int> lost = {used[7], used[8], used[9]};
  const std::set<int> stale(free.begin(), free.begin() + 5);
  const int gone = used[19];
  ASSERT_EQ(Sectors(merged.image), Sectors(original) - 1);
  EXPECT_EQ(merged.image.back(), original.back());
  for (int position = 0, at = 0; position < Sectors(original); ++position) {
    if (position == gone) continue;
    const std::string_view sector = SectorOf(merged.image, at++);
    if (lost.contains(position)) {
      EXPECT_EQ(sector[1], SectorOf(original, position)[1]);
      EXPECT_NE(sector, SectorOf(original, position)) << "sector " << position;
    } else {
      EXPECT_EQ(sector, SectorOf(stale.contains(position) ? first : original, position))
          << "sector " << position;
    }
  }

  // The report: every dump's sectors, where each came from, what is lost.
  ASSERT_EQ(merged.dumps.size(), 3u);
  EXPECT_EQ(merged.dumps[0].damaged, numbers(0, 14));
  EXPECT_EQ(merged.dumps[0].missing, numbers(15, 18));
  EXPECT_EQ(merged.dumps[0].unreadable_headers, 5);
  EXPECT_EQ(merged.dumps[0].sound.size(), 253u - 15 - 4);
  EXPECT_EQ(merged.dumps[1].damaged, numbers(5, 9));
  EXPECT_EQ(merged.dumps[2].missing, cut);
  EXPECT_EQ(merged.dumps[2].damaged, numbers(7, 7));
  for (const MergedSector& sector : merged.sectors) {
    const int u = static_cast<int>(
        std::find(used.begin(), used.end(), PositionOf(original, sector.number)) - used.begin());
    const int expected = u <= 2 || (u >= 5 && u <= 6)       ? 2
                         : (u <= 4 || (u >= 10 && u <= 18)) ? 1
                                                            : 0;
    EXPECT_EQ(sector.dump, expected) << "number " << sector.number;
  }
  ASSERT_EQ(merged.unresolved.size(), 3u);
  for (const UnresolvedSector& sector : merged.unresolved) {
    const int position = PositionOf(original, sector.number);
    EXPECT_TRUE(lost.contains(position)) << sector.number;
    ASSERT_TRUE(sector.file_name) << sector.number;
    EXPECT_EQ(*sector.file_name, SectorOf(original, position).substr(19, 10));
    EXPECT_EQ(sector.record, static_cast<uint8_t>(SectorOf(original, position)[16]));
    if (sector.file_index) {
      EXPECT_TRUE(std::any_of(merged.files.begin(), merged.files.end(), [&](const FileOutcome& f) {
        return f.index_after == sector.file_index && f.name == *sector.file_name;
      }));
    }
  }
  EXPECT_TRUE(merged.disagreements.empty());

  // The files the lost sectors belong to are left wanting; the others whole.
  std::set<std::string> broken;
  for (const int position : {used[7], used[8], used[9], gone}) {
    broken.insert(std::string(SectorOf(original, position).substr(19, 10)));
  }
  for (const FileOutcome& file : merged.files) {
    if (!file.index_after) continue;
    const bool whole = file.complete_after && file.unsound_after.empty();
    EXPECT_EQ(whole, !broken.contains(file.name)) << file.name;
  }
}

// Sound copies of one sector that differ: a file saved again between reads.
TEST(MergeDumpsTest, DifferingSoundCopiesAreDecidedByMostDumps) {
  const std::string original = Original();
  int position = 0;
  while (!UsedAt(original, position)) ++position;
  const size_t at = static_cast<size_t>(position) * kSector;
  std::string changed = original;
  // Another sound version of a used sector: its data changed, resealed.
  changed[at + 200] ^= 0x11;
  testing::Reseal(changed, at + 30, at + 542);
  const int number = NumberAt(original, position);

  struct Case {
    std::vector<std::string> dumps;
    int taken;
    std::vector<std::vector<int>> versions;
  };
  const std::vector<Case> cases = {
      {{original, changed, changed}, 1, {{1, 2}, {0}}},
      {{changed, original, changed}, 0, {{0, 2}, {1}}},
      {{original, changed}, 0, {{0}, {1}}},
  };
  for (const Case& c : cases) {
    const MergedDumps merged = Merge(c.dumps);
    ASSERT_EQ(merged.disagreements.size(), 1u);
    EXPECT_EQ(merged.disagreements[0].number, number);
    EXPECT_EQ(merged.disagreements[0].versions, c.versions);
    EXPECT_TRUE(SameBytes(merged.image, c.dumps[static_cast<size_t>(c.taken)]));
    EXPECT_TRUE(merged.unresolved.empty());
  }
}

// With no sound copy, the copy whose header and descriptor hold and whose
// data matches the others best; failing that the first dump's.
TEST(MergeDumpsTest, WithoutASoundCopyTheLikeliestCopyIsTaken) {
  const std::string original = Original();
  int position = 1;
  while (!UsedAt(original, position)) ++position;
  const size_t data = static_cast<size_t>(position) * kSector + 30;
  std::string worn = original, bad_descriptor = original, nearly = original;
  for (size_t i = 0; i < 40; ++i) ++worn[data + i * 3];
  Spoil(bad_descriptor, position, Part::kDescriptor);
  nearly[data + 400] ^= 0x01;

  MergedDumps merged = Merge({worn, bad_descriptor, nearly});
  ASSERT_EQ(merged.unresolved.size(), 1u);
  EXPECT_EQ(merged.unresolved[0].dump, 2);
  EXPECT_EQ(SectorOf(merged.image, position), SectorOf(nearly, position));

  std::string other_descriptor = original;
  other_descriptor[static_cast<size_t>(position) * kSector + 25] ^= 0x42;
  merged = Merge({bad_descriptor, other_descriptor});
  ASSERT_EQ(merged.unresolved.size(), 1u);
  EXPECT_EQ(merged.unresolved[0].dump, 0);
  EXPECT_FALSE(merged.unresolved[0].file_name);
  EXPECT_EQ(SectorOf(merged.image, position), SectorOf(bad_descriptor, position));
}

// A sector the first dump lacks goes where it lies on the loop; the first
// dump's write-protect byte is kept.
TEST(MergeDumpsTest, SectorsTheFirstDumpLacksFollowTheirNeighbours) {
  const std::string original = Original();
  std::string first = Without(original, 250, 253);
  first = Without(first, 0, 9);
  first.back() = '\x01';
  const MergedDumps merged = Merge({first, Rotated(original, 5)});
  // Sectors 10-249, then the loop on: 250-253, then 0-9.
  EXPECT_TRUE(
      SameBytes(merged.image, Rotated(original, 10).substr(0, original.size() - 1) + '\x01'));
  EXPECT_EQ(merged.dumps[0].missing.size(), 14u);
}

TEST(MergeDumpsTest, DumpsOfAnotherCartridgeAreRefused) {
  const std::string ours = Original();
  const std::string theirs = CartridgeBuilder("other").AddFile("x", CodeFile(1, "x")).Build();
  std::string unreadable = ours;
  for (int position = 0; position < Sectors(ours); ++position) {
    Spoil(unreadable, position, Part::kHeader);
  }

  MergedDumps merged = Merge({ours, theirs, ours});
  EXPECT_EQ(merged.refusal, MergeRefusal::kOtherCartridge);
  EXPECT_EQ(merged.other_dump, 1);
  EXPECT_TRUE(merged.image.empty());
  // The odd one out is named even when it comes first.
  merged = Merge({theirs, ours, ours});
  EXPECT_EQ(merged.other_dump, 0);
  EXPECT_EQ(merged.cartridge_name, testing::Padded("rescue"));
  // A dump whose every header fails has no name and does not refuse.
  merged = Merge({unreadable, ours});
  EXPECT_FALSE(merged.refused());
  EXPECT_TRUE(SameBytes(merged.image, ours));
  EXPECT_EQ(Merge({unreadable}).refusal, MergeRefusal::kNoSectors);
}

}  // namespace
}  // namespace kestrel

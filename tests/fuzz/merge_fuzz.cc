// A libFuzzer target over the merge of dumps, in memory: the input's bytes
// cut into two to four dumps and merged.
//
// Input:
//   byte 0    bits 0-1 the number of dumps less two (3 reads as 2: four
//             dumps); bit 2 every header's checksum made to hold, bit 3 every
//             descriptor's, bit 4 every data area's; bit 5 every header given
//             one cartridge name first (so that the dumps are of one
//             cartridge); bit 6 every sector number cut to 1-8 (so that the
//             dumps hold copies of the same sectors)
//   the rest  cut into equal shares, one per dump, the last taking what is
//             left; each share's bytes are the dump's sectors, the last
//             padded with zeros, and its write-protect byte is 0
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when the merge
//   - is refused for want of sectors while some header checksum holds;
//   - gives an image that is not whole sectors and a write-protect byte, or
//     one of whose sectors is not, byte for byte, a copy some dump holds of
//     its number (read where the header checksum holds);
//   - holds a sector number twice, or leaves out a number some dump holds;
//   - gives a sector that is not sound where some dump holds a sound copy
//     of its number.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/merge_dumps.h"
#include "cartridge/sector.h"

namespace kestrel {
namespace {

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "merge_fuzz finding: %s\n", what.c_str());
  std::abort();
}

void Check(bool holds, const std::string& what) {
  if (!holds) Finding(what);
}

constexpr size_t kSector = static_cast<size_t>(kSectorSize);

std::string MakeDump(std::string_view share, uint8_t mode) {
  std::string dump(share);
  dump.resize((dump.size() + kSector - 1) / kSector * kSector, '\0');
  for (int index = 0; index < SectorsIn(dump); ++index) {
    const std::span<char> sector = SectorAt(dump, index);
    if ((mode & 0x20) != 0) {
      WriteSectorHeader(sector, static_cast<uint8_t>(sector[0]), static_cast<uint8_t>(sector[1]),
                        "");
    }
    if ((mode & 0x40) != 0) sector[1] = static_cast<char>(static_cast<uint8_t>(sector[1]) % 8 + 1);
    if ((mode & 0x04) != 0) SealHeader(sector);
    if ((mode & 0x08) != 0) SealDescriptor(sector);
    if ((mode & 0x10) != 0) SealData(sector);
  }
  dump.push_back('\0');
  return dump;
}

bool Sound(std::string_view sector) {
  return HeaderChecksumHolds(sector) && !IsDamaged(JudgeSector(sector));
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const size_t count = 2 + std::min<size_t>(mode & 0x03, 2);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t share = rest.size() / count;
  std::vector<std::string> dumps;
  for (size_t d = 0; d < count; ++d) {
    const size_t length = d + 1 == count ? rest.size() - d * share : share;
    dumps.push_back(MakeDump(rest.substr(d * share, length), mode));
  }

  // Every copy whose number reads, and the numbers held soundly.
  std::array<std::vector<std::string_view>, 256> copies;
  std::array<bool, 256> sound{};
  bool any = false;
  for (const std::string& dump : dumps) {
    for (int index = 0; index < SectorsIn(dump); ++index) {
      const std::string_view sector = SectorAt(dump, index);
      if (!HeaderChecksumHolds(sector)) continue;
      const auto number = static_cast<uint8_t>(sector[1]);
      copies[number].push_back(sector);
      sound[number] = sound[number] || Sound(sector);
      any = true;
    }
  }

  const MergedDumps merged = MergeDumps(std::vector<std::string_view>(dumps.begin(), dumps.end()));
  if (merged.refusal == MergeRefusal::kNoSectors) Check(!any, "refused with sectors to merge");
  if (merged.refused()) return 0;

  const std::string& image = merged.image;
  Check(image.size() % kSector == 1, "the image is not whole sectors and one byte");
  std::set<int> numbers;
  for (int index = 0; index < SectorsIn(image); ++index) {
    const std::string_view sector = SectorAt(image, index);
    Check(HeaderChecksumHolds(sector), "a sector of the image has no sound header");
    const auto number = static_cast<uint8_t>(sector[1]);
    Check(numbers.insert(number).second, "number " + std::to_string(number) + " twice");
    bool held = false;
    for (const std::string_view copy : copies[number]) held = held || copy == sector;
    Check(held, "sector " + std::to_string(number) + " is no dump's copy");
    if (sound[number]) {
      Check(Sound(sector), "sector " + std::to_string(number) + " was sound in a dump");
    }
  }
  for (int number = 0; number < 256; ++number) {
    if (!copies[static_cast<size_t>(number)].empty()) {
      Check(numbers.contains(number), "number " + std::to_string(number) + " left out");
    }
  }
  return 0;
}

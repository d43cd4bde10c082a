/*
 * Reads a cartridge image by fixed offsets inside each kSector-byte sector, never through the
 * program under test. Checksums are summed modulo 255.
 */
#include "support/cartridge_layout.h"

#include <cstdint>

namespace kestrel::testing {

std::string Padded(std::string_view name) {
  std::string padded(name);
  // Longer names are cut to 10 bytes; shorter ones are blank padded.
  padded.resize(10, ' ');
  return padded;
}

uint8_t SectorSum(std::string_view image, size_t from, size_t to) {
  // The sum is kept unsigned and reduced only at the end, e.g. bytes 200 and 100 give 300 % 255 =
  // 45.
  unsigned sum = 0;
  for (size_t at = from; at < to; ++at) sum += static_cast<uint8_t>(image[at]);
  return static_cast<uint8_t>(sum % 255);
}

void Reseal(std::string& image, size_t from, size_t at) {
  image[at] = static_cast<char>(SectorSum(image, from, at));
}

std::vector<std::string> RecordZeroNames(const std::string& image) {
  std::vector<std::string> names;
  for (size_t at = 0; at + 29 <= image.size(); at += kSector) {
    // Little-endian record length from bytes 17 and 18; byte 16 is the record number and bytes 19
    // to 28 the name, so a sector needs 29 bytes.
    const int length = static_cast<uint8_t>(image[at + 17]) | static_cast<uint8_t>(image[at + 18])
                                                                  << 8;
    if (length != 0 && image[at + 16] == 0) names.push_back(image.substr(at + 19, 10));
  }
  return names;
}

// Positions are those of `before`, so `after` must be at least as long.
std::set<size_t> ChangedSectors(const std::string& before, const std::string& after) {
  std::set<size_t> sectors;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) sectors.insert(i / kSector);
  }
  return sectors;
}

}  // namespace kestrel::testing

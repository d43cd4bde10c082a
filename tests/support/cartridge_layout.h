// A cartridge image's layout as the tests read it straight from the bytes,
// without the program under test: 543-byte sectors, each with a record
// number, a record length and a 10-byte record name.
#ifndef KESTREL_TESTS_SUPPORT_CARTRIDGE_LAYOUT_H_
#define KESTREL_TESTS_SUPPORT_CARTRIDGE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::testing {

// The bytes of one sector of an image.
inline constexpr size_t kSector = 543;

// A name as a record holds it: blank padded to 10 bytes.
std::string Padded(std::string_view name);

// The Interface 1's checksum of image bytes `from` up to `to`: their sum
// modulo 255, worked out here rather than taken from the program.
uint8_t SectorSum(std::string_view image, size_t from, size_t to);

// Makes the checksum at `at` hold again for the bytes `from` up to it, as
// after a deliberate change to a sector's bytes.
void Reseal(std::string& image, size_t from, size_t at);

// The sectors, by place, at which two images of one length differ.
std::set<size_t> ChangedSectors(const std::string& before, const std::string& after);

// The names of the files, padded, in the order the scan numbers them: the
// order of the sectors that hold a record 0.
std::vector<std::string> RecordZeroNames(const std::string& image);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_CARTRIDGE_LAYOUT_H_

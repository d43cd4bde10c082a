// The cartridge image: sectors of 543 bytes, each as the Interface 1 records
// it, read from memory with the positioned-read semantics of a byte file: a
// read at or past the end yields only the bytes that exist.
#ifndef KESTREL_CARTRIDGE_CARTRIDGE_IMAGE_H_
#define KESTREL_CARTRIDGE_CARTRIDGE_IMAGE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/mapped_file.h"

namespace kestrel {

inline constexpr int64_t kSectorSize = 543;
inline constexpr int64_t kSectorCount = 254;
// A standard image: 254 sectors and the write-protect byte.
inline constexpr int64_t kStandardImageLength = kSectorCount * kSectorSize + 1;

// Field offsets within a sector. The program reads the cartridge name, the
// record number, length and name, and the data; the flags, the sector number
// and the checksums are there for images to be complete, and never read.
namespace sector {
inline constexpr int64_t kHeaderFlag = 0;
inline constexpr int64_t kSectorNumber = 1;
inline constexpr int64_t kCartridgeName = 4;
inline constexpr int64_t kHeaderChecksum = 14;
inline constexpr int64_t kRecordFlags = 15;
inline constexpr int64_t kRecordNumber = 16;
inline constexpr int64_t kRecordLength = 17;  // two bytes, low first
inline constexpr int64_t kRecordName = 19;
inline constexpr int64_t kRecordChecksum = 29;
inline constexpr int64_t kRecordData = 30;
inline constexpr int64_t kDataChecksum = 542;
inline constexpr int64_t kNameLength = 10;
inline constexpr int64_t kDataAreaSize = 512;
}  // namespace sector

// Offsets within the 9-byte header at the front of files of types 0 to 3.
namespace file_header {
inline constexpr int64_t kFileType = 0;
inline constexpr int64_t kDataLength = 1;
inline constexpr int64_t kStartAddress = 3;
inline constexpr int64_t kProgramLength = 5;
inline constexpr int64_t kAutostartLine = 7;
inline constexpr int64_t kSize = 9;
}  // namespace file_header

class CartridgeImage {
 public:
  CartridgeImage() = default;
  // Maps the named image read-only; it is never written.
  static CartridgeImage Open(const Directory& directory, std::string_view name);
  // An image held by the caller (tests and tools).
  explicit CartridgeImage(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  int64_t length() const { return static_cast<int64_t>(bytes_.size()); }
  // The byte at `position`, or nothing past the end.
  std::optional<uint8_t> ByteAt(int64_t position) const;
  // The two-byte value at `position`, low byte first (0 to 65535), or
  // nothing when either byte lies past the end.
  std::optional<int> WordAt(int64_t position) const;
  // Up to `count` bytes from `position`; fewer, or none, at the end.
  std::string_view BytesAt(int64_t position, int64_t count) const;

 private:
  MappedFile file_;
  std::span<const uint8_t> bytes_;
};

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CARTRIDGE_IMAGE_H_

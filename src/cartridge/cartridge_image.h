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

#include "platform/directory.h"
#include "platform/loaded_file.h"

namespace kestrel {

inline constexpr int64_t kSectorSize = 543;
inline constexpr int64_t kSectorCount = 254;
// A standard image: 254 sectors and the write-protect byte.
inline constexpr int64_t kStandardImageLength = kSectorCount * kSectorSize + 1;
// Larger images are refused: no cartridge comes near it.
inline constexpr int64_t kMaxImageLength = 16 * 1024 * 1024;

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

// A record's data area holds at most this many bytes; a descriptor claiming
// more is garbage, and its sector holds no record.
inline constexpr int kMaxRecordLength = 512;

// Bit 1 of the record flags marks a file's last record.
inline constexpr int kEndOfFileFlag = 0x02;

// What a sector's record descriptor says: the record's place in its file, its
// length (1 to 512) and the file's name.
struct RecordDescriptor {
  int number;
  int length;
  std::string_view name;
};

// The Interface 1's checksum of a run of sector bytes: their sum modulo 255.
uint8_t SectorChecksum(std::string_view bytes);

class CartridgeImage {
 public:
  CartridgeImage() = default;
  // Reads the named image whole, at once; it is never written. An image
  // over kMaxImageLength fails with code 7.
  static CartridgeImage Open(const Directory& directory, std::string_view name);
  // An image held by the caller (tests and tools).
  explicit CartridgeImage(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The file the image was read from (zero for an image held by the caller).
  const FileIdentity& identity() const { return file_.identity; }
  int64_t length() const { return static_cast<int64_t>(bytes_.size()); }
  // The byte at `position`, or nothing past the end.
  std::optional<uint8_t> ByteAt(int64_t position) const;
  // The two-byte value at `position`, low byte first (0 to 65535), or
  // nothing when either byte lies past the end.
  std::optional<int> WordAt(int64_t position) const;
  // Up to `count` bytes from `position`; fewer, or none, at the end.
  std::string_view BytesAt(int64_t position, int64_t count) const;

  // The record held by the sector at `sector_offset`, or nothing for a free
  // sector (record length 0), a garbage descriptor (length over 512) or a
  // descriptor cut off by the image's end.
  std::optional<RecordDescriptor> RecordAt(int64_t sector_offset) const;
  // True when the sector is whole and its descriptor and data checksums both
  // hold, as the Interface 1 writes them: each the sum of its bytes modulo 255.
  bool IsSound(int64_t sector_offset) const;

 private:
  LoadedFile file_;
  std::span<const uint8_t> bytes_;
};

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CARTRIDGE_IMAGE_H_

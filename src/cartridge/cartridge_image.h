// src/cartridge: the cartridge image and everything read from or written to
// it: sectors and their verdicts, the scan with its catalogue, the gathering
// of a file's records, the conversion of a file, the check and the packing.
//
// The cartridge image: sectors of 543 bytes (cartridge/sector.h), each as the
// Interface 1 records it, and the write-protect byte, read from memory with
// the positioned-read semantics of a byte file: a read at or past the end
// yields only the bytes that exist.
#ifndef KESTREL_CARTRIDGE_CARTRIDGE_IMAGE_H_
#define KESTREL_CARTRIDGE_CARTRIDGE_IMAGE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cartridge/sector.h"

namespace kestrel {

inline constexpr int64_t kSectorCount = 254;
// A standard image: 254 sectors and the write-protect byte.
inline constexpr int64_t kStandardImageLength = kSectorCount * kSectorSize + 1;
// Larger images are refused: no cartridge comes near it.
inline constexpr int64_t kMaxImageLength = 16 * 1024 * 1024;

// A view of an image's bytes, which the caller holds for as long as the view
// is used; it never writes them.
class CartridgeImage {
 public:
  explicit CartridgeImage(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  int64_t length() const { return static_cast<int64_t>(bytes_.size()); }
  // The byte at `position`, or nothing past the end.
  std::optional<uint8_t> ByteAt(int64_t position) const;
  // The two-byte value at `position`, low byte first (0 to 65535), or
  // nothing when either byte lies past the end.
  std::optional<int> WordAt(int64_t position) const;
  // Up to `count` bytes from `position`; fewer, or none, at the end.
  std::string_view BytesAt(int64_t position, int64_t count) const;

  // The descriptor of the sector at `sector_offset` as it stands, or nothing
  // when the image ends before its record length does.
  std::optional<RecordDescriptor> DescriptorAt(int64_t sector_offset) const;
  // The record held by the sector at `sector_offset`, or nothing for a free
  // sector (record length 0), a garbage descriptor (length over 512) or a
  // descriptor cut off by the image's end.
  std::optional<RecordDescriptor> RecordAt(int64_t sector_offset) const;
  // The verdict on the sector at `sector_offset`, which must be whole.
  SectorVerdict Verdict(int64_t sector_offset) const;
  // True when the sector is whole and holds a record the Interface 1 reads:
  // its verdict is kUsed. A sector cut short by the image's end never does.
  bool HoldsSoundRecord(int64_t sector_offset) const;
  // True when the sector is whole and all three of its checksums hold, as
  // every sector the Interface 1 writes has them.
  bool ChecksumsHold(int64_t sector_offset) const;

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CARTRIDGE_IMAGE_H_

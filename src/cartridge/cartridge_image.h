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

namespace kestrel {

inline constexpr int64_t kSectorSize = 543;
inline constexpr int64_t kSectorCount = 254;
// A standard image: 254 sectors and the write-protect byte.
inline constexpr int64_t kStandardImageLength = kSectorCount * kSectorSize + 1;
// Larger images are refused: no cartridge comes near it.
inline constexpr int64_t kMaxImageLength = 16 * 1024 * 1024;

// Field offsets within a sector.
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

// What a sector is as the Interface 1 reads it, judged in this order:
//   1. record length 0 with the end-of-file bit set: the mark FORMAT leaves
//      on a sector it will not use, whatever its checksums;
//   2. header checksum (byte 14 against bytes 0-13) fails: damaged;
//   3. descriptor checksum (byte 29 against bytes 15-28) fails: damaged;
//   4. record length 0: free; its data area is never read, so stale bytes
//      there are no damage;
//   5. record length over 512: damaged, the descriptor claims more than a
//      sector holds;
//   6. data checksum (byte 542 against bytes 30-541) fails: damaged;
//   7. otherwise a used sector whose record can be read.
enum class SectorVerdict {
  kUsed,
  kFree,
  kFormattingMark,
  kDamagedHeader,
  kDamagedDescriptor,
  kDamagedLength,
  kDamagedData,
};

constexpr bool IsDamaged(SectorVerdict verdict) {
  return verdict == SectorVerdict::kDamagedHeader || verdict == SectorVerdict::kDamagedDescriptor ||
         verdict == SectorVerdict::kDamagedLength || verdict == SectorVerdict::kDamagedData;
}

// The verdict on one whole sector of 543 bytes.
SectorVerdict JudgeSector(std::string_view sector);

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

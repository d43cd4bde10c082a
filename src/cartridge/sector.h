// One sector of a cartridge as the Interface 1 records it, read and written
// here alone: 543 bytes holding a header (flag, sector number, cartridge
// name, checksum), a record descriptor (flags, record number, record length,
// record name, checksum) and a 512-byte data area with its checksum. Every
// two-byte value is low byte first.
#ifndef KESTREL_CARTRIDGE_SECTOR_H_
#define KESTREL_CARTRIDGE_SECTOR_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr int64_t kSectorSize = 543;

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

// Record numbers are one byte: a file has records 0 to 255 at most.
inline constexpr int kMaxRecordNumber = 255;

// The header flag every sector the Interface 1 formats carries.
inline constexpr uint8_t kFormattedHeaderFlag = 0x01;
// Record flags: bit 1 marks a file's last record, bit 2 the records of a
// file saved with a file header (not written through a stream).
inline constexpr uint8_t kEndOfFileFlag = 0x02;
inline constexpr uint8_t kSavedFileFlag = 0x04;

// What a sector's record descriptor says.
struct RecordDescriptor {
  uint8_t flags = 0;
  int number = 0;
  int length = 0;  // as claimed: 0 in a free sector, over 512 in a garbage one
  // The file's name: 10 bytes, fewer where the image ends inside it.
  std::string_view name;

  bool EndsFile() const { return (flags & kEndOfFileFlag) != 0; }
  // A record is there: its length is 1 to 512.
  bool HoldsRecord() const { return length > 0 && length <= kMaxRecordLength; }
};

// The descriptor of a sector from `sector`, its bytes up to its end or the
// image's, whichever comes first; nothing when they end before the last
// byte of the record length (byte 18).
std::optional<RecordDescriptor> DecodeDescriptor(std::string_view sector);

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

// True when all three checksums of one whole sector hold, as every sector
// the Interface 1 writes has them.
bool SectorChecksumsHold(std::string_view sector);

// Writing a sector of 543 bytes, all zero to begin with: its header, the
// record it holds if any, then SealSector for the checksums over them.

// The header: flag, sector number (its low byte) and the 10-byte cartridge
// name.
void WriteSectorHeader(std::span<char> sector, uint8_t flag, int number,
                       std::string_view cartridge_name);
// The descriptor of a record holding `data` (at most 512 bytes), named by
// the 10 bytes of `name`, and the data itself.
void WriteRecord(std::span<char> sector, uint8_t flags, int number, std::string_view name,
                 std::string_view data);
// The record name alone: the 10 bytes of `name`.
void WriteRecordName(std::span<char> sector, std::string_view name);
// Sets the header, descriptor and data checksums to the sums of what they
// cover.
void SealSector(std::span<char> sector);
// Each checksum alone, for a change to one part of a sector that must leave
// the others as they are, failing or not.
void SealHeader(std::span<char> sector);
void SealDescriptor(std::span<char> sector);
void SealData(std::span<char> sector);

// True when the header checksum of `sector` (at least 15 bytes) holds: the
// Interface 1 finds the sector at all.
bool HeaderChecksumHolds(std::string_view sector);

// A name as a sector holds it: cut or padded with blanks to 10 bytes.
std::string PaddedName(std::string_view name);

// The sector at `index` (0 first) of an image of whole sectors.
std::string_view SectorAt(std::string_view image, int index);
std::span<char> SectorAt(std::string& image, int index);
// The whole sectors an image holds.
int SectorsIn(std::string_view image);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_SECTOR_H_

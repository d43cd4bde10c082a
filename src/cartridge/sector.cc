/*
 * Reads and writes the fields of one 543-byte sector at the offsets named in sector.h. Each
 * checksum covers the run of bytes from a field's start up to the checksum byte itself: SumHolds
 * checks that byte, and PutSum writes it. JudgeSector uses these checks to give the verdict, and
 * the writers fill in the fields. The Seal functions must run after the last write to the bytes
 * they cover, or the stored sums go stale.
 */
#include "cartridge/sector.h"

#include <algorithm>

#include "bytes/little_endian.h"

namespace kestrel {
namespace {

size_t At(int64_t offset) { return static_cast<size_t>(offset); }

// The summed span ends just before the checksum byte; for the header, bytes 0-13 are summed and
// compared with byte 14.
bool SumHolds(std::string_view sector, int64_t first, int64_t checksum_at) {
  const auto span = sector.substr(At(first), At(checksum_at - first));
  return SectorChecksum(span) == static_cast<uint8_t>(sector[At(checksum_at)]);
}

// Byte `checksum_at` becomes the checksum of the bytes from `first` up to it.
void PutSum(std::span<char> sector, int64_t first, int64_t checksum_at) {
  const std::string_view summed(sector.data() + first, At(checksum_at - first));
  sector[At(checksum_at)] = static_cast<char>(SectorChecksum(summed));
}

}  // namespace

std::optional<RecordDescriptor> DecodeDescriptor(std::string_view sector) {
  // Bytes 0-18 are enough, because the name may be cut short. Clamping the name's start with min
  // lets a 19-byte sector give an empty name instead of going past the end.
  if (sector.size() < At(sector::kRecordLength + 2)) return std::nullopt;
  RecordDescriptor record;
  record.flags = static_cast<uint8_t>(sector[At(sector::kRecordFlags)]);
  record.number = static_cast<uint8_t>(sector[At(sector::kRecordNumber)]);
  record.length = little_endian::ReadWord(sector, At(sector::kRecordLength));
  record.name =
      sector.substr(std::min(sector.size(), At(sector::kRecordName)), At(sector::kNameLength));
  return record;
}

// The sum is taken modulo 255, so bytes summing to 255 or 510 give 0 and a sum of 256 gives 1.
uint8_t SectorChecksum(std::string_view bytes) {
  unsigned sum = 0;
  for (const char byte : bytes) sum += static_cast<uint8_t>(byte);
  return static_cast<uint8_t>(sum % 255);
}

SectorVerdict JudgeSector(std::string_view sector) {
  const RecordDescriptor record = *DecodeDescriptor(sector);
  // The mark is tested before any checksum, so a formatting mark is reported as one even when its
  // sums fail.
  if (record.length == 0 && record.EndsFile()) return SectorVerdict::kFormattingMark;
  if (!SumHolds(sector, sector::kHeaderFlag, sector::kHeaderChecksum)) {
    return SectorVerdict::kDamagedHeader;
  }
  if (!SumHolds(sector, sector::kRecordFlags, sector::kRecordChecksum)) {
    return SectorVerdict::kDamagedDescriptor;
  }
  // A free sector is decided before the length and data checks, so its stale data area never
  // counts as damage.
  if (record.length == 0) return SectorVerdict::kFree;
  if (record.length > kMaxRecordLength) return SectorVerdict::kDamagedLength;
  if (!SumHolds(sector, sector::kRecordData, sector::kDataChecksum)) {
    return SectorVerdict::kDamagedData;
  }
  return SectorVerdict::kUsed;
}

bool SectorChecksumsHold(std::string_view sector) {
  return SumHolds(sector, sector::kHeaderFlag, sector::kHeaderChecksum) &&
         SumHolds(sector, sector::kRecordFlags, sector::kRecordChecksum) &&
         SumHolds(sector, sector::kRecordData, sector::kDataChecksum);
}

void WriteSectorHeader(std::span<char> sector, uint8_t flag, int number,
                       std::string_view cartridge_name) {
  sector[At(sector::kHeaderFlag)] = static_cast<char>(flag);
  // Only the low byte is kept, so sector 256 is written as 0.
  sector[At(sector::kSectorNumber)] = static_cast<char>(number & 0xFF);
  std::copy_n(cartridge_name.begin(), std::min(cartridge_name.size(), At(sector::kNameLength)),
              sector.begin() + sector::kCartridgeName);
}

void WriteRecord(std::span<char> sector, uint8_t flags, int number, std::string_view name,
                 std::string_view data) {
  sector[At(sector::kRecordFlags)] = static_cast<char>(flags);
  sector[At(sector::kRecordNumber)] = static_cast<char>(number & 0xFF);
  // The length is the data's size, low byte first: 300 bytes are stored as 2C 01.
  little_endian::PutWord(sector, At(sector::kRecordLength), static_cast<int64_t>(data.size()));
  WriteRecordName(sector, name);
  // Bytes past the data keep their earlier contents, which are zero in a fresh sector.
  std::copy(data.begin(), data.end(), sector.begin() + sector::kRecordData);
}

void WriteRecordName(std::span<char> sector, std::string_view name) {
  std::copy_n(name.begin(), std::min(name.size(), At(sector::kNameLength)),
              sector.begin() + sector::kRecordName);
}

void SealSector(std::span<char> sector) {
  SealHeader(sector);
  SealDescriptor(sector);
  SealData(sector);
}

void SealHeader(std::span<char> sector) {
  PutSum(sector, sector::kHeaderFlag, sector::kHeaderChecksum);
}

void SealDescriptor(std::span<char> sector) {
  PutSum(sector, sector::kRecordFlags, sector::kRecordChecksum);
}

void SealData(std::span<char> sector) {
  PutSum(sector, sector::kRecordData, sector::kDataChecksum);
}

bool HeaderChecksumHolds(std::string_view sector) {
  return SumHolds(sector, sector::kHeaderFlag, sector::kHeaderChecksum);
}

std::string PaddedName(std::string_view name) {
  std::string padded(name.substr(0, At(sector::kNameLength)));
  // A short name is padded with blanks: "AB" becomes "AB" followed by eight blanks.
  padded.resize(At(sector::kNameLength), ' ');
  return padded;
}

std::string_view SectorAt(std::string_view image, int index) {
  // The offset is index times 543 in 64 bits, so index 2 starts at byte 1086.
  return image.substr(At(index * kSectorSize), At(kSectorSize));
}

std::span<char> SectorAt(std::string& image, int index) {
  return std::span<char>(image).subspan(At(index * kSectorSize), At(kSectorSize));
}

int SectorsIn(std::string_view image) {
  // Only whole sectors count: 1100 bytes hold 2.
  return static_cast<int>(static_cast<int64_t>(image.size()) / kSectorSize);
}

}  // namespace kestrel

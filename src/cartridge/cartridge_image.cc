#include "cartridge/cartridge_image.h"

#include <algorithm>

namespace kestrel {

std::optional<uint8_t> CartridgeImage::ByteAt(int64_t position) const {
  if (position < 0 || position >= length()) return std::nullopt;
  return bytes_[static_cast<size_t>(position)];
}

std::optional<int> CartridgeImage::WordAt(int64_t position) const {
  const auto low = ByteAt(position);
  const auto high = ByteAt(position + 1);
  if (!low || !high) return std::nullopt;
  return *high * 256 + *low;
}

std::string_view CartridgeImage::BytesAt(int64_t position, int64_t count) const {
  if (position < 0 || position >= length() || count <= 0) return {};
  const int64_t take = std::min(count, length() - position);
  return {reinterpret_cast<const char*>(bytes_.data() + position), static_cast<size_t>(take)};
}

std::optional<RecordDescriptor> CartridgeImage::RecordAt(int64_t sector_offset) const {
  const std::optional<int> length = WordAt(sector_offset + sector::kRecordLength);
  const std::optional<uint8_t> number = ByteAt(sector_offset + sector::kRecordNumber);
  if (!length || !number || *length == 0 || *length > kMaxRecordLength) return std::nullopt;
  const std::string_view name = BytesAt(sector_offset + sector::kRecordName, sector::kNameLength);
  if (name.size() < sector::kNameLength) return std::nullopt;
  return RecordDescriptor{*number, *length, name};
}

uint8_t SectorChecksum(std::string_view bytes) {
  unsigned sum = 0;
  for (const char byte : bytes) sum += static_cast<uint8_t>(byte);
  return static_cast<uint8_t>(sum % 255);
}

namespace {

bool SumHolds(std::string_view sector, int64_t first, int64_t checksum_at) {
  const auto span =
      sector.substr(static_cast<size_t>(first), static_cast<size_t>(checksum_at - first));
  return SectorChecksum(span) == static_cast<uint8_t>(sector[static_cast<size_t>(checksum_at)]);
}

bool IsWhole(const CartridgeImage& image, int64_t sector_offset) {
  return sector_offset >= 0 && sector_offset + kSectorSize <= image.length();
}

}  // namespace

SectorVerdict JudgeSector(std::string_view sector) {
  const auto byte = [&](int64_t at) {
    return static_cast<uint8_t>(sector[static_cast<size_t>(at)]);
  };
  const int length = byte(sector::kRecordLength) + 256 * byte(sector::kRecordLength + 1);
  if (length == 0 && (byte(sector::kRecordFlags) & kEndOfFileFlag) != 0) {
    return SectorVerdict::kFormattingMark;
  }
  if (!SumHolds(sector, sector::kHeaderFlag, sector::kHeaderChecksum)) {
    return SectorVerdict::kDamagedHeader;
  }
  if (!SumHolds(sector, sector::kRecordFlags, sector::kRecordChecksum)) {
    return SectorVerdict::kDamagedDescriptor;
  }
  if (length == 0) return SectorVerdict::kFree;
  if (length > kMaxRecordLength) return SectorVerdict::kDamagedLength;
  if (!SumHolds(sector, sector::kRecordData, sector::kDataChecksum)) {
    return SectorVerdict::kDamagedData;
  }
  return SectorVerdict::kUsed;
}

SectorVerdict CartridgeImage::Verdict(int64_t sector_offset) const {
  return JudgeSector(BytesAt(sector_offset, kSectorSize));
}

bool CartridgeImage::HoldsSoundRecord(int64_t sector_offset) const {
  return IsWhole(*this, sector_offset) && Verdict(sector_offset) == SectorVerdict::kUsed;
}

bool CartridgeImage::ChecksumsHold(int64_t sector_offset) const {
  if (!IsWhole(*this, sector_offset)) return false;
  const std::string_view sector = BytesAt(sector_offset, kSectorSize);
  return SumHolds(sector, sector::kHeaderFlag, sector::kHeaderChecksum) &&
         SumHolds(sector, sector::kRecordFlags, sector::kRecordChecksum) &&
         SumHolds(sector, sector::kRecordData, sector::kDataChecksum);
}

}  // namespace kestrel

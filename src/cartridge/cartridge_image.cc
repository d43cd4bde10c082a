/*
 * Answers positioned reads on a borrowed byte span and builds the sector-level questions on top of
 * them. ByteAt, WordAt and BytesAt clip at the image's end instead of failing. The descriptor,
 * record, verdict and checksum queries each read one sector through BytesAt, so a sector cut short
 * reaches the decoders with fewer than kSectorSize bytes. HoldsSoundRecord and ChecksumsHold first
 * refuse such a sector through IsWhole.
 */
#include "cartridge/cartridge_image.h"

#include <algorithm>

#include "bytes/little_endian.h"

namespace kestrel {

std::optional<uint8_t> CartridgeImage::ByteAt(int64_t position) const {
  if (position < 0 || position >= length()) return std::nullopt;
  return bytes_[static_cast<size_t>(position)];
}

std::optional<int> CartridgeImage::WordAt(int64_t position) const {
  const std::string_view word = BytesAt(position, 2);
  // A word starting on the last byte gets a one-byte view from BytesAt, so this size test is what
  // puts it past the end.
  if (word.size() < 2) return std::nullopt;
  return little_endian::ReadWord(word, 0);
}

std::string_view CartridgeImage::BytesAt(int64_t position, int64_t count) const {
  if (position < 0 || position >= length() || count <= 0) return {};
  // The count is clipped to what remains: at position 540 of a 543-byte image, a count of 10 takes
  // 3 bytes.
  const int64_t take = std::min(count, length() - position);
  return {reinterpret_cast<const char*>(bytes_.data() + position), static_cast<size_t>(take)};
}

std::optional<RecordDescriptor> CartridgeImage::DescriptorAt(int64_t sector_offset) const {
  return DecodeDescriptor(BytesAt(sector_offset, kSectorSize));
}

std::optional<RecordDescriptor> CartridgeImage::RecordAt(int64_t sector_offset) const {
  const std::optional<RecordDescriptor> record = DescriptorAt(sector_offset);
  if (!record || !record->HoldsRecord()) return std::nullopt;
  // A name shorter than sector::kNameLength means the sector was cut off inside its descriptor,
  // and that counts as no record.
  if (record->name.size() < static_cast<size_t>(sector::kNameLength)) return std::nullopt;
  return record;
}

namespace {

bool IsWhole(const CartridgeImage& image, int64_t sector_offset) {
  // Whole means all kSectorSize bytes lie inside the image: with 543-byte sectors, offset 0 needs
  // at least 543 bytes.
  return sector_offset >= 0 && sector_offset + kSectorSize <= image.length();
}

}  // namespace

SectorVerdict CartridgeImage::Verdict(int64_t sector_offset) const {
  return JudgeSector(BytesAt(sector_offset, kSectorSize));
}

bool CartridgeImage::HoldsSoundRecord(int64_t sector_offset) const {
  return IsWhole(*this, sector_offset) && Verdict(sector_offset) == SectorVerdict::kUsed;
}

bool CartridgeImage::ChecksumsHold(int64_t sector_offset) const {
  return IsWhole(*this, sector_offset) && SectorChecksumsHold(BytesAt(sector_offset, kSectorSize));
}

}  // namespace kestrel

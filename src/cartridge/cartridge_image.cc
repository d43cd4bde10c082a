#include "cartridge/cartridge_image.h"

#include <algorithm>

#include "platform/program_location.h"

namespace kestrel {

CartridgeImage CartridgeImage::Open(const Directory& directory, std::string_view name) {
  CartridgeImage image;
  image.file_ = MappedFile::Open(directory, name, location::kCartridgeImage);
  image.bytes_ = image.file_.bytes();
  return image;
}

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

}  // namespace kestrel

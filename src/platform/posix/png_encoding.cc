/*
 * Encodes a tightly packed RGB buffer as a PNG in memory with libpng's simplified write API,
 * giving nullopt when the sizes disagree or libpng fails.
 */
#include "platform/png_encoding.h"

#include <png.h>

namespace kestrel {

std::optional<std::string> EncodePng(int width, int height, std::string_view rgb) {
  // Three bytes a pixel and no row padding: a 2 by 2 image needs exactly 12 bytes.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return std::nullopt;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Asked first for the size, then to write into that much.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  std::string png(size, '\0');
  const bool written =
      png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!written) return std::nullopt;
  // Cut to the length the second call reports.
  png.resize(size);
  return png;
}

}  // namespace kestrel

/*
 * Decodes PNG bytes with libpng's simplified API into packed 8-bit RGB rows. At reads one pixel
 * back from that buffer. When libpng cannot read the file, `error` holds libpng's message.
 */
#include "support/png_reader.h"

#include <png.h>

namespace kestrel::testing {

uint32_t DecodedPng::At(int x, int y) const {
  // Each pixel takes three bytes and rows follow each other, so (2, 1) in an image 4 pixels wide
  // starts at (1 * 4 + 2) * 3 = 18.
  const size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return static_cast<uint32_t>(static_cast<uint8_t>(rgb[at])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(rgb[at + 1])) << 8 |
         static_cast<uint8_t>(rgb[at + 2]);
}

DecodedPng DecodePng(std::string_view png) {
  DecodedPng decoded;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    decoded.error = image.message;
    return decoded;
  }
  // Set after begin_read, so libpng converts whatever colour type the file holds to plain RGB, and
  // PNG_IMAGE_SIZE then sizes the buffer for that format.
  image.format = PNG_FORMAT_RGB;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    decoded.error = image.message;
  }
  png_image_free(&image);
  return decoded;
}

}  // namespace kestrel::testing

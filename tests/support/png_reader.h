// PNG files read back by libpng, so that the pictures the program writes are
// judged by a decoder other than anything of its own.
#ifndef KESTREL_TESTS_SUPPORT_PNG_READER_H_
#define KESTREL_TESTS_SUPPORT_PNG_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::testing {

struct DecodedPng {
  std::string error;  // libpng's words when it could not read the file
  int width = 0;
  int height = 0;
  std::string rgb;  // rows from the top, three bytes a pixel
  // The pixel at (x, y) as 0xRRGGBB.
  uint32_t At(int x, int y) const;
};

DecodedPng DecodePng(std::string_view png);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_PNG_READER_H_

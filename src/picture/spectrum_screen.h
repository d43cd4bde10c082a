// src/picture: pictures made from what a cartridge holds.
//
// The Spectrum's screen as a file: 6,144 bitmap bytes, then 768 attribute
// bytes, saved as bytes (SCREEN$ is CODE 16384,6912). The bitmap is laid out
// in three thirds of 64 rows; within a third, byte (row, column) of pixel row
// y lies at third * 2048 + (y % 8) * 256 + ((y % 64) / 8) * 32 + column. Each
// attribute byte colours an 8 x 8 cell: ink in bits 0-2, paper in bits 3-5,
// BRIGHT in bit 6, FLASH in bit 7.
#ifndef KESTREL_PICTURE_SPECTRUM_SCREEN_H_
#define KESTREL_PICTURE_SPECTRUM_SCREEN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

namespace spectrum_screen {
inline constexpr int kWidth = 256;
inline constexpr int kHeight = 192;
inline constexpr size_t kBitmapSize = 6144;
inline constexpr size_t kSize = 6912;  // bitmap and attributes
// With a border, as a television shows the screen: 32 pixels at each side,
// 24 above and below.
inline constexpr int kBorderedWidth = 320;
inline constexpr int kBorderedHeight = 240;
}  // namespace spectrum_screen

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// Colour `colour` (0 black, 1 blue, 2 red, 3 magenta, 4 green, 5 cyan,
// 6 yellow, 7 white; bits above 2 are ignored), bright or not: each of its
// parts 0xD7 when lit, 0xFF when lit and bright.
Rgb SpectrumColour(int colour, bool bright);

// Pixels in rows from the top, each three bytes: red, green, blue.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::string pixels;
};

// The screen bytes of a file gathered from a cartridge that is a screen: a
// bytes file (its 9-byte file header of type 3) whose data part, the bytes
// after the header that its tape's data block carries, is 6,912 bytes long,
// whatever its start address. Nothing for any other file.
std::optional<std::string_view> ScreenOf(std::string_view file);

// The 6,912 `screen` bytes drawn, FLASH cells in their first phase (ink on
// the set bits); with `border`, framed in white, as BORDER 7 shows it: the
// screen file holds no border colour.
RgbPicture DrawScreen(std::string_view screen, bool border);

}  // namespace kestrel

#endif  // KESTREL_PICTURE_SPECTRUM_SCREEN_H_

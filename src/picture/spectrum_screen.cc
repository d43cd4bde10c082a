/*
 * Finds the Spectrum screen in a cartridge file and draws it as RGB pixels. ScreenOf picks the
 * 6,912 screen bytes out of a file. DrawScreen reads each pixel row's bitmap bytes and the
 * attribute byte of their cell, coloured by SpectrumColour. It writes 24-bit pixels, optionally
 * inside a white border.
 */
#include "picture/spectrum_screen.h"

#include "tape/file_header.h"

namespace kestrel {
namespace {

constexpr int kBorderColour = 7;  // white
constexpr int kCellSize = 8;
// 256 / 8 = 32, both the cells across and the bytes of one pixel row.
constexpr int kColumns = spectrum_screen::kWidth / kCellSize;  // cells, and bytes of a pixel row

// The bitmap byte holding pixels 8 * column to 8 * column + 7 of pixel row y.
size_t BitmapOffset(int y, int column) {
  // Example: y = 65, column 3 gives 1 * 2048 + 1 * 256 + 0 * 32 + 3 = 2307.
  return static_cast<size_t>((y / 64) * 2048 + (y % 8) * 256 + ((y % 64) / 8) * 32 + column);
}

void Put(std::string& pixels, size_t at, Rgb colour) {
  pixels[at] = static_cast<char>(colour.red);
  pixels[at + 1] = static_cast<char>(colour.green);
  pixels[at + 2] = static_cast<char>(colour.blue);
}

}  // namespace

Rgb SpectrumColour(int colour, bool bright) {
  const uint8_t lit = bright ? 0xFF : 0xD7;
  // Bit 1 lights red, bit 2 green and bit 0 blue; the masks drop any higher bits, so attribute >>
  // 3 can pass BRIGHT and FLASH along harmlessly.
  return {(colour & 2) ? lit : uint8_t{0}, (colour & 4) ? lit : uint8_t{0},
          (colour & 1) ? lit : uint8_t{0}};
}

std::optional<std::string_view> ScreenOf(std::string_view file) {
  if (file.size() != file_header::kSize + spectrum_screen::kSize) return std::nullopt;
  if (static_cast<uint8_t>(file[file_header::kFileType]) != file_header::kBytes) {
    return std::nullopt;
  }
  return file.substr(file_header::kSize);
}

RgbPicture DrawScreen(std::string_view screen, bool border) {
  using namespace spectrum_screen;
  RgbPicture picture;
  picture.width = border ? kBorderedWidth : kWidth;
  picture.height = border ? kBorderedHeight : kHeight;
  picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) *
                        3);
  if (border) {
    const Rgb white = SpectrumColour(kBorderColour, false);
    for (size_t at = 0; at < picture.pixels.size(); at += 3) Put(picture.pixels, at, white);
  }
  // The screen is centred: 32 and 24 with a border, 0 and 0 without one.
  const int left = (picture.width - kWidth) / 2;
  const int top = (picture.height - kHeight) / 2;
  // Screens of another length are not drawn; one cut short would leave the
  // missing bytes as zeros: black on black.
  auto byte_at = [&](size_t at) {
    return at < screen.size() ? static_cast<uint8_t>(screen[at]) : uint8_t{0};
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int column = 0; column < kColumns; ++column) {
      const uint8_t bits = byte_at(BitmapOffset(y, column));
      // One attribute per 8-row cell: y = 65, column 3 reads byte 6144 + 8 * 32 + 3.
      const uint8_t attribute =
          byte_at(kBitmapSize + static_cast<size_t>((y / kCellSize) * kColumns + column));
      const bool bright = (attribute & 0x40) != 0;
      const Rgb ink = SpectrumColour(attribute & 7, bright);
      const Rgb paper = SpectrumColour(attribute >> 3, bright);
      // The byte offset of the cell's leftmost pixel in this row, three bytes per pixel.
      size_t at = (static_cast<size_t>(top + y) * static_cast<size_t>(picture.width) +
                   static_cast<size_t>(left + column * kCellSize)) *
                  3;
      // Bit 7 is the leftmost pixel, so bits are taken from the top down.
      for (int bit = 7; bit >= 0; --bit, at += 3) {
        Put(picture.pixels, at, (bits >> bit) & 1 ? ink : paper);
      }
    }
  }
  return picture;
}

}  // namespace kestrel

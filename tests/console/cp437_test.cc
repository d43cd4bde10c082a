#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrel {
namespace {

// Decodes one UTF-8 code point; -1 when `text` is not exactly one well-formed,
// shortest-form code point.
long SingleCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(text[0]);
  size_t length;
  long cp;
  if (b0 < 0x80) {
    length = 1;
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    return -1;
  }
  if (text.size() != length) return -1;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
  return cp;
}

TEST(Cp437Test, KnownGlyphs) {
  const struct {
    uint8_t byte;
    const char* glyph;
  } kCases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x07, "•"},      {0x0D, "♪"}, {0x10, "►"},
      {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"},      {0x7E, "~"}, {0x7F, "⌂"},
      {0x80, "Ç"}, {0x9E, "₧"}, {0x9F, "ƒ"}, {0xA9, "⌐"},      {0xB0, "░"}, {0xB3, "│"},
      {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xDF, "▀"},      {0xE1, "ß"}, {0xE6, "µ"},
      {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << "byte 0x" << std::hex << int{c.byte};
  }
}

TEST(Cp437Test, EveryGlyphIsOneCodePointAndAllDiffer) {
  std::set<long> seen;
  for (int b = 0; b < 256; ++b) {
    const long cp = SingleCodePoint(Cp437Glyph(static_cast<uint8_t>(b)));
    ASSERT_GE(cp, 0) << "byte " << b;
    if (b >= 32 && b <= 126) {
      EXPECT_EQ(cp, b) << "printable ASCII is itself";
    }
    // Only byte 0 shares its glyph (a blank) with another byte.
    if (b != 0) {
      EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " repeats a glyph";
    }
  }
}

TEST(Cp437Test, BlockAndBoxGlyphsAreInTheirUnicodeBlock) {
  // 0xB0..0xDF are shades, lines and blocks, all in U+2500..U+259F; a table
  // shifted by one entry would pull a letter or a Greek glyph into the range.
  for (int b = 0xB0; b <= 0xDF; ++b) {
    const long cp = SingleCodePoint(Cp437Glyph(static_cast<uint8_t>(b)));
    EXPECT_GE(cp, 0x2500) << "byte " << b;
    EXPECT_LE(cp, 0x259F) << "byte " << b;
  }
}

}  // namespace
}  // namespace kestrel

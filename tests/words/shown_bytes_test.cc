// Bytes shown in a line of text: every byte value either printable or
// escaped, and the escapes read back to the bytes.
#include "words/shown_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "words/hex_digits.h"

namespace kestrel {
namespace {

TEST(HexDigitsTest, TwoUpperCaseDigits) {
  EXPECT_EQ(HexDigits(0x00), "00");
  EXPECT_EQ(HexDigits(0x0A), "0A");
  EXPECT_EQ(HexDigits(0x9B), "9B");
  EXPECT_EQ(HexDigits(0xFF), "FF");
}

TEST(ShownBytesTest, PrintableAsItIsOthersEscaped) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"run", "run"},
      {"a b~", "a b~"},
      {"back\\slash", "back\\\\slash"},
      {"say \"hi\"", "say \"hi\""},  // a quote is QuotedName's to escape
      {"a\xAA"
       "b",
       "a\\xAAb"},
      {std::string("\x00\x1F\x7F\x80", 4), "\\x00\\x1F\\x7F\\x80"},
      {"end  ", "end  "},  // blanks are kept: trimming is QuotedName's
  };
  for (const auto& c : cases) EXPECT_EQ(ShownBytes(c.bytes), c.shown) << c.shown;
}

// Every byte value shows as printable ASCII, and the shown text reads back to
// the bytes: nothing is lost and nothing reaches a terminal as a control code.
TEST(ShownBytesTest, EveryByteValueReadsBack) {
  std::string all;
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<char>(value));
  const std::string shown = ShownBytes(all);
  std::string read;
  for (size_t at = 0; at < shown.size(); ++at) {
    const auto byte = static_cast<uint8_t>(shown[at]);
    ASSERT_TRUE(byte >= 0x20 && byte <= 0x7E) << at;
    if (shown[at] != '\\') {
      read.push_back(shown[at]);
    } else if (shown[at + 1] == '\\') {
      read.push_back('\\');
      ++at;
    } else {
      ASSERT_EQ(shown[at + 1], 'x') << at;
      read.push_back(static_cast<char>(std::stoi(shown.substr(at + 2, 2), nullptr, 16)));
      at += 3;
    }
  }
  EXPECT_EQ(read, all);
}

}  // namespace
}  // namespace kestrel

#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_text.h"

namespace kestrel {
namespace {

using ::kestrel::testing::KeyText;

// All the keys the bytes make, the last one after the pause that tells a lone
// ESC from a sequence.
std::vector<std::string> KeysAtOnce(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  std::vector<std::string> keys;
  while (std::optional<Key> key = decoder.Next()) keys.push_back(KeyText(*key));
  while (std::optional<Key> key = decoder.FinishSequence()) keys.push_back(KeyText(*key));
  return keys;
}

// The same bytes arriving one read at a time, with no pause in between.
std::vector<std::string> KeysByteByByte(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (char byte : bytes) {
    decoder.Feed(std::string_view(&byte, 1));
    while (std::optional<Key> key = decoder.Next()) keys.push_back(KeyText(*key));
  }
  while (std::optional<Key> key = decoder.FinishSequence()) keys.push_back(KeyText(*key));
  return keys;
}

struct DecoderCase {
  std::string bytes;
  std::vector<std::string> keys;
};

const DecoderCase kCases[] = {
    {"aZ ~", {"a", "Z", "#32", "~"}},
    {"\r", {"#13"}},
    {"\n", {"#13"}},
    {"\x7f", {"#8"}},
    {"\x08", {"#8"}},
    {"\x03", {"Break"}},
    {"\t\x1a", {"#9", "#26"}},
    {std::string("\0", 1), {"Other"}},
    {"\x1b[D", {"Left"}},
    {"\x1bOD", {"Left"}},
    {"\x1b[A\x1b[C\x1bOB", {"Other", "Other", "Other"}},
    {"\x1b[1;5D", {"Other"}},  // Ctrl+Left is not the Left arrow
    {"\x1b[3~\x1b[15;2~", {"Other", "Other"}},
    {"\x1b[[A", {"Other"}},                       // Linux console F1
    {"\x1b[[\x03\r", {"Other", "Break", "#13"}},  // only a letter ends it
    {"\x1bOP", {"Other"}},
    {"\x1b", {"#27"}},
    {"\x1b[", {"Other"}},  // cut off
    {"\x1b[12;", {"Other"}},
    {"\x1b\x1b[D", {"#27", "Left"}},
    {"\x1b\r", {"#27", "#13"}},
    {"\x1bx", {"Other"}},  // Alt+x
    {"\x1b[\x03", {"Other", "Break"}},
    {"a\x1b[Db", {"a", "Left", "b"}},
    {"\xc3\xa9z", {"Other", "z"}},  // a UTF-8 character is one key
    {"\xe2\x94\x80\xe2\x94\x80", {"Other", "Other"}},
    {"\xf0\x9f\x98\x80!", {"Other", "!"}},
    {"\xe2\x94z", {"Other", "z"}},     // cut short
    {"\x80\x80", {"Other", "Other"}},  // stray continuation bytes
    // Too long: cut off, and the rest is typed text.
    {"\x1b[" + std::string(32, '1') + "D", {"Other", "1", "1", "D"}},
};

TEST(KeyDecoderTest, BytesMakeKeys) {
  for (const DecoderCase& c : kCases) {
    EXPECT_EQ(KeysAtOnce(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoderTest, SequencesSplitAcrossReadsMakeTheSameKeys) {
  for (const DecoderCase& c : kCases) {
    EXPECT_EQ(KeysByteByByte(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoderTest, StartedSequenceWaitsForItsRest) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  EXPECT_FALSE(decoder.Next().has_value());
  EXPECT_TRUE(decoder.SequenceStarted());
  decoder.Feed("D");
  std::optional<Key> key = decoder.Next();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(KeyText(*key), "Left");
  EXPECT_FALSE(decoder.SequenceStarted());
  EXPECT_FALSE(decoder.FinishSequence().has_value());
}

TEST(KeyDecoderTest, BreakQueuedBehindOtherKeys) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.BreakQueued());
  decoder.Feed("ab\003c");
  EXPECT_TRUE(decoder.BreakQueued());
  std::vector<std::string> keys;
  while (std::optional<Key> key = decoder.Next()) {
    keys.push_back(KeyText(*key));
    if (keys.size() == 2) {
      EXPECT_TRUE(decoder.BreakQueued());
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "Break", "c"}));
  EXPECT_FALSE(decoder.BreakQueued());
}

}  // namespace
}  // namespace kestrel

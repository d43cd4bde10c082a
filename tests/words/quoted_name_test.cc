// A Spectrum name as every message shows it, and the trimming of the blanks
// that pad it.
#include "words/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

#include "words/trimmed_name.h"

namespace kestrel {
namespace {

TEST(TrimmedNameTest, OnlyTrailingBlanksGo) {
  EXPECT_EQ(TrimmedName("run       "), "run");
  EXPECT_EQ(TrimmedName("  a b     "), "  a b");
  EXPECT_EQ(TrimmedName("0123456789"), "0123456789");
  EXPECT_EQ(TrimmedName("          "), "");
  EXPECT_EQ(TrimmedName(""), "");
  EXPECT_EQ(TrimmedName("tab\t"), "tab\t");  // a blank is 0x20 alone
}

TEST(QuotedNameTest, QuotedTrimmedAndEscaped) {
  const struct {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"run       ", "\"run\""},
      {"          ", "\"\""},
      {" lead", "\" lead\""},
      {"a\"b\\c     ", "\"a\\\"b\\\\c\""},  // "a\"b\\c": one spelling for both faces
      {"\"\"", "\"\\\"\\\"\""},
      {std::string("\x01\"\\\x9B", 4), "\"\\x01\\\"\\\\\\x9B\""},
      {"gr\x90 ", "\"gr\\x90\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedName(c.name), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace kestrel

// A name typed on the command line, and the round trip from the way every
// message quotes a name back to its bytes.
#include "words/typed_name.h"

#include <gtest/gtest.h>

#include <string>

#include "words/quoted_name.h"

namespace kestrel {
namespace {

TEST(TypedNameTest, PaddedUnquotedAndUnescaped) {
  const struct {
    std::string typed;
    std::optional<std::string> name;
  } cases[] = {
      {"run", "run       "},
      {"\"run\"", "run       "},
      {"run   ", "run       "},
      {" run", " run      "},
      {"\"my game\"", "my game   "},
      {"", "          "},
      {"\"\"", "          "},
      {"0123456789", "0123456789"},
      {"01234567890", std::nullopt},
      {"\"0123456789 \"", std::nullopt},
      {"gr\\x90", "gr\x90       "},
      {"\\x00\\x01", std::string("\x00\x01        ", 10)},
      {"back\\\\s", "back\\s    "},
      {"a\\b", "a\\b       "},        // not an escape: the backslash is itself
      {"a\\x4", "a\\x4      "},       // one hex digit is no escape either
      {"\"a\\\"b\"", "a\"b       "},  // \" is a quote inside quotes
      {"a\\\"b", "a\\\"b      "},     // and itself outside them
      {"\"", "\"         "},          // a lone quote is a name
  };
  for (const auto& c : cases) EXPECT_EQ(TypedName(c.typed), c.name) << c.typed;
}

TEST(TypedNameTest, EveryQuotedNameTypesBackToItsBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::string& name : {std::string(1, static_cast<char>(byte)) + "x        ",
                                    "ab" + std::string(8, static_cast<char>(byte))}) {
      if (name.back() == ' ') continue;  // trailing blanks are padding, typed or not
      EXPECT_EQ(TypedName(QuotedName(name)), name) << byte;
    }
  }
}

}  // namespace
}  // namespace kestrel

/*
 * Checks that Plural puts the count first and takes the singular only for exactly 1, including
 * zero, negative and 64-bit counts.
 */
#include "words/plural.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(PluralTest, OneTakesTheSingular) {
  EXPECT_EQ(Plural(1, "file", "files"), "1 file");
  EXPECT_EQ(Plural(0, "file", "files"), "0 files");
  EXPECT_EQ(Plural(2, "bad sector", "bad sectors"), "2 bad sectors");
  EXPECT_EQ(Plural(-1, "byte", "bytes"), "-1 bytes");
  EXPECT_EQ(Plural(int64_t{1} << 40, "byte", "bytes"), "1099511627776 bytes");
}

}  // namespace
}  // namespace kestrel

/*
 * Checks the integer NumberText: a blank before non-negative values, a minus before negative ones,
 * and every digit even at both int64_t extremes.
 */
#include "print/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kestrel {
namespace {

TEST(NumberTextTest, FormsOfNumbers) {
  struct Case {
    int64_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, " 0"},
      {7, " 7"},
      {-1, "-1"},
      {131071, " 131071"},
      {-32768, "-32768"},
      {65535, " 65535"},
      {std::numeric_limits<int64_t>::max(), " 9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kestrel

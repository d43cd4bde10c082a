#include "cartridge/record_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// "x" a position taken, "." a free one.
std::vector<bool> FreeOf(const std::string& positions) {
  std::vector<bool> free;
  for (const char position : positions) free.push_back(position == '.');
  return free;
}

TEST(RecordLayoutTest, NextRecordsGoTwoPositionsOnAsTheInterfaceOneWritesThem) {
  struct Case {
    const char* free;
    int records;
    std::vector<int> laid;
  };
  const Case cases[] = {
      {"..........", 4, {0, 2, 4, 6}},
      {"x.x.......", 3, {1, 3, 5}},
      {"..x.x.....", 3, {0, 3, 5}},  // the first free at least two on
      {"........x.", 3, {0, 2, 4}},
      {"......x...", 4, {0, 2, 4, 7}},  // past a taken position
      {".......x..", 3, {0, 2, 4}},
      {"xxxxxx....", 3, {6, 8, 7}},  // round the loop: 8 then 0 is taken...
      {"xxxxx.x.x.", 3, {5, 7, 9}},
      {"x.xxxxxx..", 3, {1, 8, 9}},  // only the next one is left: after a whole turn
      {".", 1, {0}},
      {"..", 2, {0, 1}},
      {"....", 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<bool> free = FreeOf(c.free);
    const std::optional<std::vector<int>> laid = LayRecords(free, c.records);
    ASSERT_TRUE(laid.has_value()) << c.free;
    EXPECT_EQ(*laid, c.laid) << c.free << " " << c.records;
    for (const int position : *laid) EXPECT_FALSE(free[static_cast<size_t>(position)]);
  }
}

TEST(RecordLayoutTest, TooFewFreePositionsTakeNothing) {
  std::vector<bool> free = FreeOf("x.x.x");
  EXPECT_FALSE(LayRecords(free, 3).has_value());
  EXPECT_EQ(free, FreeOf("x.x.x"));
}

}  // namespace
}  // namespace kestrel

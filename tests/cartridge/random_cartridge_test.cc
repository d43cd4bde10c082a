// Cartridges made at random, converted in every mode: each run ends normally,
// the combined tape is the per-file tapes joined, every tape block's checksum
// holds, and the catalogue has an entry for every file the screen names.
#include "testkit/random_cartridge.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::RunInFolder;
using testing::RunOutcome;
using testing::ScreenText;
using testing::TempDir;

// The blocks of a tape image whose checksum fails, or "cut" when the image
// does not end with a whole block.
std::string BadBlocks(std::string_view tape) {
  std::string bad;
  size_t at = 0;
  for (int block = 1; at < tape.size(); ++block) {
    if (tape.size() - at < 2) return bad + " cut";
    const size_t length =
        static_cast<uint8_t>(tape[at]) + 256u * static_cast<uint8_t>(tape[at + 1]);
    if (length < 2 || tape.size() - at - 2 < length) return bad + " cut";
    uint8_t sum = 0;
    for (char byte : tape.substr(at + 2, length)) sum ^= static_cast<uint8_t>(byte);
    if (sum != 0) bad += " " + std::to_string(block);
    at += 2 + length;
  }
  return bad;
}

size_t Count(std::string_view text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(RandomCartridgeTest, EveryModeConvertsSoundly) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const std::string image = RandomCartridge(seed);
    for (const char* choice : {"1", "2", "3"}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", choice " + choice);
      TempDir dir;
      dir.Write("cart.mdr", image);
      const RunOutcome outcome = RunInFolder(dir.path(), std::string(choice) + "\ncart\n\n");
      const std::string screen = ScreenText(outcome);
      ASSERT_FALSE(outcome.failure) << screen;
      ASSERT_NE(screen.find("DONE!"), std::string::npos) << screen;
      const std::string catalogue = dir.Read("catalog.txt");
      const size_t entries = Count(catalogue, "\r\n\r\n ");
      if (choice[0] == '1') {
        EXPECT_FALSE(dir.Exists("tap&data"));
        continue;
      }
      std::string joined;
      size_t files = 0;
      size_t tapes = 0;
      for (; dir.Exists("tap&data/FILE " + std::to_string(files + 1) + ".txt"); ++files) {
        const std::string tape = "tap&data/tap " + std::to_string(files + 1) + ".tap";
        if (!dir.Exists(tape)) continue;  // a file without a tape
        const std::string bytes = dir.Read(tape);
        EXPECT_EQ(BadBlocks(bytes), "") << tape;
        joined += bytes;
        ++tapes;
      }
      EXPECT_EQ(entries, files);
      EXPECT_EQ(dir.Read("tape.tap"), joined);
      EXPECT_EQ(Count(catalogue, "  no tape: "), files - tapes);
    }
  }
}

}  // namespace
}  // namespace kestrel

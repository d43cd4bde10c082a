/*
 * Checks that PipeKeyboard turns the bytes read from a pipe into keys. A line end written as "\n",
 * "\r" or "\r\n" becomes one Enter (#13), and an unfinished last line still gets one. Every other
 * byte, even 0x00, 0x1b or 0xC9, becomes the key with its own code, and once input has ended every
 * further key is End. The fixture owns one pipe whose write end a test may close early; ReadKeys
 * is asked for a fixed number of keys.
 */
#include "console/pipe_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/key_text.h"

namespace kestrel {
namespace {

using ::kestrel::testing::ReadKeys;

class PipeKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    CloseWriteEnd();
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Setting the descriptor to -1 lets TearDown call this again without closing the same descriptor
  // twice.
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
};

TEST_F(PipeKeyboardTest, InputLinesBecomeKeys) {
  const struct {
    std::string input;
    std::vector<std::string> keys;  // then the end, for good
  } kCases[] = {
      {"", {}},
      {"ab\n", {"a", "b", "#13"}},
      {"ab\r\n", {"a", "b", "#13"}},
      {"ab", {"a", "b", "#13"}},  // an unfinished last line is ended
      {"\n\n", {"#13", "#13"}},
      {"a\rb\n", {"a", "#13", "b", "#13"}},  // "\r" alone is Enter
      {"a\r", {"a", "#13"}},                 // ... and ends the line: no second Enter
      {"\r\r\n", {"#13", "#13"}},
      {"x\x03y\n", {"x", "Break", "y", "#13"}},
      {"\x08\x7f\x1b\t\n", {"#8", "#127", "#27", "#9", "#13"}},
      {std::string("\xC9\x00z", 3), {"#201", "#0", "z", "#13"}},
  };
  // Each case uses its own pipe, filled and closed before the keyboard reads. This way the whole
  // input is present at the first read.
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    close(fds[1]);
    PipeKeyboard keyboard(fds[0]);
    std::vector<std::string> expected = c.keys;
    // Three End keys are expected after the input's own keys, which shows the end is reported
    // again on every read.
    expected.insert(expected.end(), 3, "End");
    EXPECT_EQ(ReadKeys(keyboard, static_cast<int>(expected.size())), expected);
    close(fds[0]);
  }
}

TEST_F(PipeKeyboardTest, CarriageReturnBeforeLineFeedInTheNextRead) {
  PipeKeyboard keyboard(fds_[0]);
  Send("ab\r");
  EXPECT_EQ(ReadKeys(keyboard, 2), (std::vector<std::string>{"a", "b"}));
  // The "\r" waits for the next byte to tell whether it is a line end alone.
  Send("\nc");
  CloseWriteEnd();
  EXPECT_EQ(ReadKeys(keyboard, 4), (std::vector<std::string>{"#13", "c", "#13", "End"}));
}

TEST_F(PipeKeyboardTest, CarriageReturnLineFeedAcrossTheBufferEdge) {
  PipeKeyboard keyboard(fds_[0]);
  // The 4095 'q' bytes and the "\r" come to 4096 bytes, so the "\n" is the first byte after that
  // edge. The pair must still make a single Enter.
  Send(std::string(4095, 'q') + "\r\nz\n");
  CloseWriteEnd();
  const std::vector<std::string> keys = ReadKeys(keyboard, 4095 + 4);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4095),
            std::vector<std::string>(4095, "q"));
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 4095, keys.end()),
            (std::vector<std::string>{"#13", "z", "#13", "End"}));
}

TEST_F(PipeKeyboardTest, WholeLinesAndNoPendingBreak) {
  PipeKeyboard keyboard(fds_[0]);
  // Even with a Break byte waiting in the pipe, the keyboard reports line-at-a-time input and no
  // pending Break.
  Send("\x03");
  EXPECT_TRUE(keyboard.LineAtATime());
  EXPECT_FALSE(keyboard.BreakPending());
}

}  // namespace
}  // namespace kestrel

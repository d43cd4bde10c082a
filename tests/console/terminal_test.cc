/*
 * Tests the terminal layer over a pseudo-terminal pair: the code under test holds `terminal_`,
 * while the test types bytes into `master_` and reads back what was drawn. The keyboard tests
 * check that raw mode lasts exactly as long as a `TerminalKeyboard`, and check how bytes become
 * keys, including lone Esc, Break look-ahead and hang-up. The session and signal tests check that
 * ending, normally or by a signal in a forked child, restores the saved mode and sends the reset
 * sequence after the drawing. The presenter tests write to a pipe to see the exact bytes.
 */
#include "console/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/screen.h"
#include "support/key_text.h"
#include "support/pipe_fixture.h"

namespace kestrel {
namespace {

using ::kestrel::testing::ReadKeys;
using Keys = std::vector<std::string>;

// A pseudo-terminal: the program's side is `terminal_`, the test types into
// and reads the display from `master_`.
class TerminalTest : public ::testing::Test {
 protected:
  // Starting in canonical mode gives `ExpectOriginalMode` a cooked baseline, so a mode left raw
  // cannot pass as restored.
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(terminal_, &original_), 0);
    ASSERT_TRUE(original_.c_lflag & ICANON);
  }
  // `HangUpEndsTheInput` closes `master_` itself and sets it to -1, so it is closed here only if
  // still open.
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(terminal_);
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program has written to the terminal so far.
  std::string Display() {
    std::string text;
    char bytes[4096];
    pollfd p{master_, POLLIN, 0};
    // Reads until 100 ms pass with nothing new, so it returns only what has arrived by then.
    while (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) break;
      text.append(bytes, n);
    }
    return text;
  }
  // Compares the flag words and VMIN/VTIME only; c_cflag and line speeds are not checked.
  void ExpectOriginalMode() {
    termios now;
    ASSERT_EQ(tcgetattr(terminal_, &now), 0);
    EXPECT_EQ(now.c_lflag, original_.c_lflag);
    EXPECT_EQ(now.c_iflag, original_.c_iflag);
    EXPECT_EQ(now.c_oflag, original_.c_oflag);
    EXPECT_EQ(now.c_cc[VMIN], original_.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VTIME], original_.c_cc[VTIME]);
  }

  int master_ = -1;
  int terminal_ = -1;
  termios original_{};
};

TEST_F(TerminalTest, KeyboardHoldsRawModeForItsLifetime) {
  {
    TerminalKeyboard keyboard(terminal_);
    termios raw;
    ASSERT_EQ(tcgetattr(terminal_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
  }
  ExpectOriginalMode();
  // With no keyboard alive, `RestoreTerminal` must leave the mode as it is.
  RestoreTerminal();  // nothing more to put back
  ExpectOriginalMode();
}

TEST_F(TerminalTest, KeysTypedAtTheTerminal) {
  TerminalKeyboard keyboard(terminal_);
  // Ten keys from these bytes: CR and LF each give #13, DEL and BS each give #8, ESC [ D gives
  // Left, ESC O A gives Other, 0x03 gives Break, and the two bytes c3 a9 give a single Other.
  Type("a\r\n\x7f\x08\x1b[D\x1bOA\x03\xc3\xa9q");
  EXPECT_EQ(ReadKeys(keyboard, 10),
            (Keys{"a", "#13", "#13", "#8", "#8", "Left", "Other", "Break", "Other", "q"}));
  EXPECT_EQ(Display(), "");  // nothing echoed
}

TEST_F(TerminalTest, LoneEscapeIsTheEscKey) {
  TerminalKeyboard keyboard(terminal_);
  // An Esc with nothing after it is delivered as key 27 rather than held as the start of a
  // sequence; the `x` typed later is a key of its own.
  Type("\x1b");
  EXPECT_EQ(ReadKeys(keyboard, 1), Keys{"#27"});
  Type("x");
  EXPECT_EQ(ReadKeys(keyboard, 1), Keys{"x"});
}

TEST_F(TerminalTest, BreakPendingLooksAheadWithoutLosingKeys) {
  TerminalKeyboard keyboard(terminal_);
  EXPECT_FALSE(keyboard.BreakPending());
  Type("ab");
  Type("\003c");
  // The pseudo-terminal passes typed bytes on asynchronously.
  bool pending = false;
  // Polls at most 200 times, 5 ms apart, about one second in all.
  for (int i = 0; i < 200 && !pending; ++i) {
    pending = keyboard.BreakPending();
    if (!pending) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(pending);
  // The look-ahead only peeks: `a` and `b` still come first, and Break keeps its place.
  EXPECT_EQ(ReadKeys(keyboard, 4), (Keys{"a", "b", "Break", "c"}));
  EXPECT_FALSE(keyboard.BreakPending());
}

TEST_F(TerminalTest, HangUpEndsTheInput) {
  TerminalKeyboard keyboard(terminal_);
  Type("z");
  EXPECT_EQ(ReadKeys(keyboard, 1), Keys{"z"});
  // Closing the master hangs up the terminal; every read after that gives End, and no Break is
  // seen.
  close(master_);
  master_ = -1;
  EXPECT_EQ(ReadKeys(keyboard, 3), (Keys{"End", "End", "End"}));
  EXPECT_FALSE(keyboard.BreakPending());
}

TEST_F(TerminalTest, SessionEndHandsTheTerminalBack) {
  {
    TerminalSession session;
    TerminalKeyboard keyboard(terminal_);
    TerminalScreen presenter(terminal_);
    Screen screen;
    screen.Put("Done");
    presenter.Present(screen);
  }
  ExpectOriginalMode();
  const std::string display = Display();
  ASSERT_NE(display.find("Done"), std::string::npos);
  // After the drawing: colours reset, wrapping on, the line below, cursor shown.
  EXPECT_TRUE(display.ends_with("\x1b[0m\x1b[?7h\x1b[2;1H\x1b[?25h")) << display;
}

class TerminalSignalTest : public TerminalTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalSignalTest, SignalHandsTheTerminalBackAndEndsTheProgram) {
  const int signal_number = GetParam();
  // The child takes the signal, so the test runner survives and can read how the child ended.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A core limit of 0 keeps SIGQUIT from writing a core file.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    TerminalSession session;
    TerminalKeyboard keyboard(terminal_);
    TerminalScreen presenter(terminal_);
    Screen screen;
    screen.Put("Working");
    presenter.Present(screen);
    kill(getpid(), signal_number);
    _exit(0);  // only if the signal did not end the program
  }
  std::string display;
  int status = 0;
  // Output is collected while waiting, since the child exits soon after its drawing.
  for (;;) {
    display += Display();
    const pid_t done = waitpid(child, &status, WNOHANG);
    ASSERT_GE(done, 0);
    if (done == child) break;
  }
  display += Display();
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), signal_number);
  ExpectOriginalMode();
  const size_t text = display.find("Working");
  ASSERT_NE(text, std::string::npos);
  EXPECT_NE(display.find("\x1b[0m\x1b[?7h\x1b[2;1H\x1b[?25h", text), std::string::npos)
      << ::testing::PrintToString(display.substr(text));
}

INSTANTIATE_TEST_SUITE_P(EndSignals, TerminalSignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT));

// The presenter needs no terminal of its own to be checked: a pipe shows the
// bytes it sends.
class TerminalScreenTest : public testing::PipeFixture {};

TEST_F(TerminalScreenTest, BellRingsWithTheNextPresentOnly) {
  TerminalScreen presenter(fds_[1]);
  Screen screen;
  screen.SetObserver(&presenter);
  screen.Put("Hi");
  presenter.Present(screen);
  EXPECT_EQ(Drain().find('\a'), std::string::npos);
  // Through the observer the bell is queued; the next `Present` sends only it, and the one after
  // sends nothing.
  screen.Put('\a');
  presenter.Present(screen);
  EXPECT_EQ(Drain(), "\a");  // nothing else changed
  presenter.Present(screen);
  EXPECT_EQ(Drain(), "");
}

TEST_F(TerminalScreenTest, HandsTheScreenBackOnceWhenDestroyed) {
  {
    TerminalScreen presenter(fds_[1]);
    Screen screen;
    // Each `\r` starts a new row, so `three` is drawn at row 3 and the cursor is left after it at
    // column 6.
    screen.Put("one\rtwo\rthree");
    presenter.Present(screen);
    const std::string drawn = Drain();
    EXPECT_NE(drawn.find("\x1b[3;1Hthree"), std::string::npos);
    EXPECT_TRUE(drawn.ends_with("\x1b[3;6H\x1b[?7h\x1b[?25h"));
  }
  // The destructor's reset moves the cursor to row 4, the line below the last one drawn; a later
  // `RestoreTerminal` has nothing left to send.
  EXPECT_EQ(Drain(), "\x1b[0m\x1b[?7h\x1b[4;1H\x1b[?25h");
  RestoreTerminal();
  EXPECT_EQ(Drain(), "");
}

}  // namespace
}  // namespace kestrel

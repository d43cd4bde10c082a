#include "console/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string_view>

#include "console/leave_sequence.h"
#include "console/terminal_events.h"

namespace kestrel {
namespace {

// What RestoreTerminal needs of the keyboard, kept where a signal handler can
// reach it (the screen's part is the leave sequence).
termios saved_input_mode;
std::atomic<int> keyboard_fd{-1};
std::atomic<bool> keyboard_raw{false};

std::atomic<bool> window_resized{false};
std::atomic<bool> resumed{false};
termios raw_input_mode;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the terminal state is read from signal handlers");

void RestoreKeyboard() {
  if (!keyboard_raw.exchange(false)) return;
  tcsetattr(keyboard_fd.load(), TCSANOW, &saved_input_mode);
}

extern "C" void HandleEndSignal(int signal_number) {
  const int saved_errno = errno;
  RestoreTerminal();
  // SA_RESETHAND has put the default action back; the signal raised again is
  // held until this handler returns and then ends the program as it would
  // have without the handler.
  raise(signal_number);
  errno = saved_errno;
}

extern "C" void HandleWindowChange(int) { window_resized.store(true); }

// Ctrl+Z or kill -TSTP: the terminal is handed back, the program stops as it
// would have without the handler, and when it is continued the keyboard is
// raw again and the next Present draws the whole screen.
extern "C" void HandleSuspend(int signal_number) {
  const int saved_errno = errno;
  const bool was_raw = keyboard_raw.load();
  RestoreTerminal();
  struct sigaction suspend_action;
  sigaction(signal_number, nullptr, &suspend_action);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t only_this;
  sigemptyset(&only_this);
  sigaddset(&only_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &only_this, nullptr);
  raise(signal_number);  // stops here until continued
  sigprocmask(SIG_BLOCK, &only_this, nullptr);
  sigaction(signal_number, &suspend_action, nullptr);
  if (was_raw) {
    keyboard_raw.store(true);
    if (tcsetattr(keyboard_fd.load(), TCSANOW, &raw_input_mode) != 0) keyboard_raw.store(false);
  }
  window_resized.store(true);
  resumed.store(true);
  errno = saved_errno;
}

}  // namespace

bool TakeRedrawRequest() { return window_resized.exchange(false); }

bool TakeResumption() { return resumed.exchange(false); }

void RestoreTerminal() {
  // The screen first, while the keyboard's mode is still raw: the sequence
  // spells out its own carriage return.
  WriteLeaveSequence();
  RestoreKeyboard();
}

TerminalKeyboard::TerminalKeyboard(NativeHandle handle) : handle_(handle) {
  const int fd = static_cast<int>(handle);
  termios mode;
  if (tcgetattr(fd, &mode) != 0) return;  // not a terminal: read bytes as they come
  saved_input_mode = mode;
  keyboard_fd.store(fd);
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // Marked raw before the change, so that a signal arriving in between still
  // puts the saved mode back.
  raw_input_mode = mode;
  keyboard_raw.store(true);
  if (tcsetattr(fd, TCSANOW, &mode) != 0) keyboard_raw.store(false);
}

TerminalKeyboard::~TerminalKeyboard() { RestoreKeyboard(); }

bool TerminalKeyboard::WaitForInput(int timeout_ms) {
  pollfd p{static_cast<int>(handle_), POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, timeout_ms);
    if (n >= 0) return n > 0;
    if (errno != EINTR) return true;  // let the read report the failure
  }
}

void TerminalKeyboard::ReadInput() {
  char bytes[256];
  const ssize_t n = read(static_cast<int>(handle_), bytes, sizeof bytes);
  if (n > 0) {
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)));
  } else if (n < 0 && errno == EINTR) {
    // Try again.
  } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    WaitForInput(-1);
  } else {
    ended_ = true;  // hang-up (0 or EIO) or any other failure: no more keys
  }
}

// The signals a session handles, and their actions before it.
constexpr std::array<int, 7> kSignals = {SIGINT,  SIGTERM,  SIGHUP, SIGQUIT,
                                         SIGABRT, SIGWINCH, SIGTSTP};

struct TerminalSession::Saved {
  std::array<struct sigaction, kSignals.size()> previous{};
  std::array<bool, kSignals.size()> installed{};
};

TerminalSession::TerminalSession() : saved_(std::make_unique<Saved>()) {
  sigset_t end_signals;
  sigemptyset(&end_signals);
  for (int s : kSignals) {
    if (s != SIGWINCH && s != SIGTSTP) sigaddset(&end_signals, s);
  }
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (sigaction(kSignals[i], nullptr, &saved_->previous[i]) != 0) continue;
    if (saved_->previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    if (kSignals[i] == SIGWINCH) {
      action.sa_handler = HandleWindowChange;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
    } else if (kSignals[i] == SIGTSTP) {
      // No SA_RESTART: a read waiting for a key returns, so that the screen
      // is drawn again at once after the resumption.
      action.sa_handler = HandleSuspend;
      action.sa_mask = end_signals;
    } else {
      action.sa_handler = HandleEndSignal;
      action.sa_flags = SA_RESETHAND;
      action.sa_mask = end_signals;  // one hand-back at a time
    }
    saved_->installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

TerminalSession::~TerminalSession() {
  RestoreTerminal();
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (saved_->installed[i]) sigaction(kSignals[i], &saved_->previous[i], nullptr);
  }
}

}  // namespace kestrel

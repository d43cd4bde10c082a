// The real terminal: the screen model drawn on it, keys read from it in raw
// mode, and the terminal handed back in a usable state however the program
// ends.
#ifndef KESTREL_CONSOLE_TERMINAL_H_
#define KESTREL_CONSOLE_TERMINAL_H_

#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/terminal_renderer.h"
#include "platform/native_handle.h"

namespace kestrel {

// Hands the terminal back: on the screen side colours reset, the cursor shown
// on a fresh line below the last output (the drawn rows stay, no alternate
// screen is used); on the keyboard side the input mode as it was found. On
// POSIX systems only write() and tcsetattr() are used, so a signal handler may
// call it; on Windows the console's modes and code page are put back too.
// Calling it again does nothing until the terminal is drawn on or put in raw
// mode again.
void RestoreTerminal();

// Draws the screen model on the terminal (standard output). Presenting
// writes only what changed since the last time; the bell rings with the next
// Present. Destroying it hands the screen back (as RestoreTerminal does).
class TerminalScreen : public ScreenPresenter, public ScreenObserver {
 public:
  explicit TerminalScreen(NativeHandle handle) : handle_(handle) {}
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Present(const Screen& screen) override;

  // The presenter draws from the cells; of the observed events only the bell
  // matters.
  void OnGlyph(uint8_t) override {}
  void OnLineBreak() override {}
  void OnClear() override {}
  void OnBell() override { bell_pending_ = true; }

 private:
  NativeHandle handle_;
  TerminalRenderer renderer_;
  bool bell_pending_ = false;
};

// The keyboard of the terminal (standard input), in raw mode for as long as it
// exists: no line editing, no echo, Ctrl+C as a key rather than a signal, no
// flow control. The end of the terminal (hang-up) ends the input. On Windows
// the console's key events are turned into the bytes a terminal sends for
// them, so that both read keys through the same decoder.
class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(NativeHandle handle);
  // Puts the saved input mode back.
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  Key ReadKey() override;
  // Takes in the bytes already typed, without waiting, and tells whether a
  // Ctrl+C is among them. The keys stay queued for ReadKey, in order.
  bool BreakPending() override;

 private:
  // True when a byte (or the end of the terminal) can be read within the time.
  bool WaitForInput(int timeout_ms);
  void ReadInput();

  NativeHandle handle_;
  KeyDecoder decoder_;
  bool ended_ = false;
};

// For the life of the program's run: signals that end the program (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, and SIGABRT from a crash) first hand the terminal
// back and then take their default action, and a change of the window size
// makes the next Present draw the whole screen again. A suspension (SIGTSTP)
// hands the terminal back while the program is stopped and takes it again,
// redrawing the screen, when it continues. The destructor hands the
// terminal back and puts the previous signal actions back. Signals that were
// ignored when the program started stay ignored.
//
// On Windows the session switches the console to virtual-terminal output and
// the UTF-8 code page, and a console control handler makes Ctrl+Break (and
// Ctrl+C, should the console still process it) the break key, and hands the
// console back before a closing window or a log-off ends the program. The
// destructor puts back the modes, the code page and the handlers it found.
class TerminalSession {
 public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

 private:
  struct Saved;  // what the system had before the session, to put back
  std::unique_ptr<Saved> saved_;
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_TERMINAL_H_

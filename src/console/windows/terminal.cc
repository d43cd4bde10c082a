#include "console/terminal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include "console/leave_sequence.h"
#include "console/terminal_events.h"
#include "console/windows/console_keys.h"

namespace kestrel {
namespace {

// What RestoreTerminal needs of the keyboard and the console, kept where the
// console control handler (which runs on a thread of its own) can reach it
// (the screen's part is the leave sequence).
std::atomic<NativeHandle> keyboard_handle{kNoHandle};
std::atomic<DWORD> saved_input_mode{0};
std::atomic<bool> keyboard_raw{false};

// The console's output as the session found it.
std::atomic<NativeHandle> output_handle{kNoHandle};
std::atomic<DWORD> saved_output_mode{0};
std::atomic<UINT> saved_output_code_page{0};
std::atomic<bool> output_changed{false};

std::atomic<bool> break_pressed{false};
std::atomic<bool> window_resized{false};

// How often a wait for a key looks whether Ctrl+Break has been pressed.
constexpr DWORD kBreakPollMs = 50;

HANDLE AsHandle(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

void RestoreKeyboard() {
  if (!keyboard_raw.exchange(false)) return;
  SetConsoleMode(AsHandle(keyboard_handle.load()), saved_input_mode.load());
}

void RestoreOutput() {
  if (!output_changed.exchange(false)) return;
  SetConsoleMode(AsHandle(output_handle.load()), saved_output_mode.load());
  SetConsoleOutputCP(saved_output_code_page.load());
}

// Ctrl+Break, and Ctrl+C while the console still processes it (when standard
// input is not the console), are the break key for the terminal keyboard;
// without one they end the program as they would have without the handler,
// after the console is handed back. A closing window, a log-off or a
// shut-down hand the console back before the program ends.
BOOL WINAPI HandleControl(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && keyboard_raw.load()) {
    break_pressed.store(true);
    return TRUE;
  }
  RestoreTerminal();
  return FALSE;
}

}  // namespace

bool TakeRedrawRequest() { return window_resized.exchange(false); }

// A console program is never suspended.
bool TakeResumption() { return false; }

void RestoreTerminal() {
  // The screen first, while the console still takes the sequences.
  WriteLeaveSequence();
  RestoreKeyboard();
  RestoreOutput();
}

TerminalKeyboard::TerminalKeyboard(NativeHandle handle) : handle_(handle) {
  DWORD mode = 0;
  if (!GetConsoleMode(AsHandle(handle), &mode)) return;  // not a console: bytes as they come
  saved_input_mode.store(mode);
  keyboard_handle.store(handle);
  // Keys one by one, unechoed, Ctrl+C as a key; size changes reported.
  DWORD raw =
      mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                 ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  raw |= ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  keyboard_raw.store(true);
  if (!SetConsoleMode(AsHandle(handle), raw)) keyboard_raw.store(false);
}

TerminalKeyboard::~TerminalKeyboard() { RestoreKeyboard(); }

bool TerminalKeyboard::WaitForInput(int timeout_ms) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (break_pressed.load()) return true;
    DWORD slice = kBreakPollMs;
    if (timeout_ms >= 0) {
      const ULONGLONG spent = GetTickCount64() - start;
      if (spent >= static_cast<ULONGLONG>(timeout_ms))
        slice = 0;
      else
        slice = std::min<DWORD>(slice, static_cast<DWORD>(timeout_ms - spent));
    }
    const DWORD waited = WaitForSingleObject(AsHandle(handle_), slice);
    if (waited == WAIT_OBJECT_0) return true;
    if (waited != WAIT_TIMEOUT) return true;  // let the read report the failure
    if (timeout_ms >= 0 && slice == 0) return false;
  }
}

void TerminalKeyboard::ReadInput() {
  if (break_pressed.exchange(false)) {
    decoder_.Feed("\x03");
    return;
  }
  const HANDLE input = AsHandle(handle_);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) {
    char bytes[256];
    DWORD got = 0;
    if (ReadFile(input, bytes, sizeof bytes, &got, nullptr) && got > 0) {
      decoder_.Feed(std::string_view(bytes, got));
    } else {
      ended_ = true;
    }
    return;
  }
  // Waits here, rather than in ReadConsoleInputW, so that Ctrl+Break is seen.
  WaitForInput(-1);
  if (break_pressed.load()) return;
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(input, records, 64, &count)) {
    ended_ = true;
    return;
  }
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      window_resized.store(true);
    } else if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      const std::string bytes = ConsoleKeyBytes(record.Event.KeyEvent);
      for (WORD n = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); n > 0; --n) {
        decoder_.Feed(bytes);
      }
    }
  }
}

struct TerminalSession::Saved {
  bool handler_installed = false;
};

TerminalSession::TerminalSession() : saved_(std::make_unique<Saved>()) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
    output_handle.store(reinterpret_cast<NativeHandle>(output));
    saved_output_mode.store(mode);
    saved_output_code_page.store(GetConsoleOutputCP());
    output_changed.store(true);
    // Escape sequences draw the screen; the glyphs of code page 437 go out
    // as UTF-8.
    SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    SetConsoleOutputCP(CP_UTF8);
  }
  saved_->handler_installed = SetConsoleCtrlHandler(HandleControl, TRUE) != 0;
}

TerminalSession::~TerminalSession() {
  RestoreTerminal();
  if (saved_->handler_installed) SetConsoleCtrlHandler(HandleControl, FALSE);
}

}  // namespace kestrel

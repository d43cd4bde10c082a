// The keyboard when standard input is not a terminal: every line of the input
// is one line typed at the keyboard.
#ifndef KESTREL_CONSOLE_PIPE_KEYBOARD_H_
#define KESTREL_CONSOLE_PIPE_KEYBOARD_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/keyboard.h"
#include "platform/native_handle.h"

namespace kestrel {

// Reads keys from an open pipe or file (standard input). Every byte is the
// key it stands for, in order: "\n" (or "\r\n") is Enter, byte 3 is Ctrl+Break,
// and every other byte, control bytes included, goes to the line editor as it
// is. At the end of the input an unfinished last line is ended with Enter;
// after that every key is the end of the input, without reading again.
class PipeKeyboard : public Keyboard {
 public:
  explicit PipeKeyboard(NativeHandle handle) : handle_(handle) {}
  PipeKeyboard(const PipeKeyboard&) = delete;
  PipeKeyboard& operator=(const PipeKeyboard&) = delete;

  Key ReadKey() override;
  bool LineAtATime() const override { return true; }

 private:
  static constexpr size_t kBufferSize = 4096;

  // The next input byte without taking it, or -1 at the end of the input.
  int PeekByte();
  void Refill();

  NativeHandle handle_;
  std::array<uint8_t, kBufferSize> buffer_{};
  size_t position_ = 0;
  size_t size_ = 0;
  bool input_ended_ = false;
  bool line_open_ = false;  // keys have been given since the last Enter
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_PIPE_KEYBOARD_H_

// The keyboard as the line input sees it: a stream of keys, from a terminal
// in raw mode or from lines of piped input.
#ifndef KESTREL_CONSOLE_KEYBOARD_H_
#define KESTREL_CONSOLE_KEYBOARD_H_

#include <cstdint>

namespace kestrel {

struct Key {
  enum class Kind {
    kByte,   // a key that gives a byte: characters, 8 Backspace, 13 Enter, 27 Esc...
    kLeft,   // the Left arrow
    kOther,  // any other function, cursor or editing key
    kBreak,  // Ctrl+Break (Ctrl+C)
    kEnd,    // the keyboard input has ended
  };
  Kind kind = Kind::kByte;
  uint8_t byte = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key.
  virtual Key ReadKey() = 0;
  // True when Ctrl+Break has been pressed and not yet acted on. Never waits.
  virtual bool BreakPending() { return false; }
  // True when whole lines arrive at once (piped input): the line is then
  // echoed once it is complete, instead of key by key.
  virtual bool LineAtATime() const { return false; }
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_KEYBOARD_H_

// Keyboard line input: one line typed with the editing keys, from which the
// question takes exactly one item.
#ifndef KESTREL_CONSOLE_LINE_INPUT_H_
#define KESTREL_CONSOLE_LINE_INPUT_H_

#include <string>
#include <string_view>

#include "console/console.h"

namespace kestrel {

inline constexpr size_t kLineCapacity = 255;

// A typed line and the reading position from which items are taken.
class KeyboardLine {
 public:
  explicit KeyboardLine(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

  // The next text item: a quoted text, or the text up to the next comma
  // (trailing blanks kept); the empty text when the line is used up.
  std::string TakeTextItem();

 private:
  void SkipBlanks();
  void SkipBlanksAndComma();

  std::string text_;
  size_t position_ = 0;
};

// Shows the prompt as it stands (nothing added), reads keys until Enter and
// ends the line on the screen. Ctrl+Break or the end of the keyboard input
// end the program.
KeyboardLine ReadLine(Console& console, std::string_view prompt);

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_LINE_INPUT_H_

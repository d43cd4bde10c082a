// The escape sequences and text that draw the screen model on a terminal.
#ifndef KESTREL_CONSOLE_TERMINAL_RENDERER_H_
#define KESTREL_CONSOLE_TERMINAL_RENDERER_H_

#include <array>
#include <string>

#include "console/screen.h"

namespace kestrel {

// Remembers what it has drawn and turns each new state of the screen into the
// bytes that bring the terminal up to date: the first time a clear and all 25
// rows, after that only the changed stretch of each changed row. Cells are
// drawn with their colours (ANSI colours in DOS order, blink) and their code
// page 437 glyphs; line wrapping is off while drawing, so that a narrower
// terminal cuts rows off instead of shifting them. The terminal cursor ends at
// the model's cursor, shown.
class TerminalRenderer {
 public:
  // The bytes that bring the terminal from the last rendered state to
  // `screen`; empty when nothing has changed.
  std::string Render(const Screen& screen);

  // Forgets what is on the terminal: the next Render clears and draws it all.
  void Invalidate() { drawn_ = false; }

  // The bytes that hand the terminal back after the last Render: colours
  // reset, wrapping on, the cursor at the start of the line below the last
  // row that shows anything, and visible. The drawn rows stay as they are.
  std::string LeaveSequence() const;

 private:
  using Cells = std::array<std::array<Screen::Cell, Screen::kWidth>, Screen::kHeight>;

  bool drawn_ = false;
  Cells cells_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_TERMINAL_RENDERER_H_

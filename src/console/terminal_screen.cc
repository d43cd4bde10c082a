// The screen side of the terminal, the same on every system: the model drawn
// with the renderer's sequences, the bell, and the leave sequence kept up to
// date for whatever hands the terminal back.
#include <string>

#include "console/leave_sequence.h"
#include "console/terminal.h"
#include "console/terminal_events.h"
#include "platform/write_all.h"

namespace kestrel {

TerminalScreen::~TerminalScreen() { WriteLeaveSequence(); }

void TerminalScreen::Present(const Screen& screen) {
  if (TakeRedrawRequest()) renderer_.Invalidate();
  std::string out = renderer_.Render(screen);
  if (bell_pending_) {
    out += '\a';
    bell_pending_ = false;
  }
  // A failing terminal is not reported here: it has gone, and the keyboard
  // reports that as the end of the input.
  WriteAllBytes(handle_, out.data(), out.size());
  PublishLeaveSequence(handle_, renderer_.LeaveSequence());
}

}  // namespace kestrel

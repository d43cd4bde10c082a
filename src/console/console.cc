#include "console/console.h"

#include "console/program_end.h"

namespace kestrel {

void ScreenSink::BeginItem() {
  // Ctrl+Break pressed while the program was busy takes effect as the next
  // item starts on the screen.
  if (keyboard_.BreakPending()) EndProgram();
}

}  // namespace kestrel

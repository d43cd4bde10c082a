#include "console/failure_stop.h"

#include "platform/number_text.h"

namespace kestrel {

void ShowFailureStop(Screen& screen, const Failure& failure) {
  screen.SetColours(7, 0);
  screen.LineEnd();
  screen.Put("Error");
  screen.Put(NumberText(failure.code()) + " ");
  screen.Put(" at pgm-ctr:");
  screen.Put(NumberText(failure.location()) + " ");
}

}  // namespace kestrel

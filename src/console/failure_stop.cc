/*
 * Writes the failure's code and location on a fresh row in light grey on black, each number
 * followed by a space.
 */
#include "console/failure_stop.h"

#include "console/colours.h"
#include "print/number_text.h"

namespace kestrel {

void ShowFailureStop(Screen& screen, const Failure& failure) {
  screen.SetColours(colour::kLightGrey, colour::kBlack);
  screen.LineEnd();
  screen.Put("Error");
  screen.Put(NumberText(failure.code()) + " ");
  screen.Put(" at pgm-ctr:");
  screen.Put(NumberText(failure.location()) + " ");
}

}  // namespace kestrel

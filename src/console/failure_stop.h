// The one-line message that ends the program after a failure.
#ifndef KESTREL_CONSOLE_FAILURE_STOP_H_
#define KESTREL_CONSOLE_FAILURE_STOP_H_

#include "console/screen.h"
#include "failure/failure.h"

namespace kestrel {

// Shows "Error", the code, " at pgm-ctr:" and the location in light grey on
// black, starting on a new row. The caller then ends the process.
void ShowFailureStop(Screen& screen, const Failure& failure);

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_FAILURE_STOP_H_

// The BASIC loader most tapes start with, as the tests of the microdrive
// rewriting and the emulated Spectrum build it: a CLEAR, a screen, a code
// block and, perhaps, the code started.
#ifndef KESTREL_TESTS_SUPPORT_LOADER_LINES_H_
#define KESTREL_TESTS_SUPPORT_LOADER_LINES_H_

#include <optional>
#include <string>

#include "testkit/basic_program_builder.h"

namespace kestrel::testing {

// The names a loader's two loads take from microdrive 1.
struct MicrodriveNames {
  std::string screen;
  std::string code;
};

// 10 CLEAR `clear`: LOAD ""SCREEN$: LOAD ""CODE, and ": RANDOMIZE USR
// `start`" when given; with `microdrive` the loads are LOAD *"m";1;"name".
BasicLine ScreenAndCodeLoader(int clear, const std::optional<MicrodriveNames>& microdrive,
                              std::optional<int> start);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_LOADER_LINES_H_

#include "cli/command_line.h"

#include <cstdio>

namespace kestrel {

int RunCommandLine(int, char**) {
  std::fputs("usage: kestrel\n", stderr);
  return 2;
}

}  // namespace kestrel

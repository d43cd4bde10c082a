#include "platform/standard_streams.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kestrel {

NativeHandle StandardHandle(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return STDIN_FILENO;
    case StandardStream::kOutput:
      return STDOUT_FILENO;
    case StandardStream::kError:
      break;
  }
  return STDERR_FILENO;
}

bool IsTerminal(StandardStream stream) {
  return ::isatty(static_cast<int>(StandardHandle(stream))) != 0;
}

int TerminalColumns(StandardStream stream) {
  winsize size = {};
  if (::ioctl(static_cast<int>(StandardHandle(stream)), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void PrepareStandardStreams() {
  // The C library changes no byte on its way out, and a terminal takes
  // escape sequences as they are, on a POSIX system.
}

}  // namespace kestrel

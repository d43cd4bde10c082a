#include "platform/standard_streams.h"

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

void UseBinaryStandardStreams() {
  // The C library changes no byte on its way out on a POSIX system.
}

}  // namespace kestrel

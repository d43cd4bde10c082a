/*
 * Reads with read(2) and calls it again when a signal interrupts the call before any byte arrives.
 */
#include "platform/read_some.h"

#include <unistd.h>

#include <cerrno>

namespace kestrel {

std::ptrdiff_t ReadSome(NativeHandle handle, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle), buffer, size);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

}  // namespace kestrel

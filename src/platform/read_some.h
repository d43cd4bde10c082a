// Reading what a pipe, a file or a terminal has for the program.
#ifndef KESTREL_PLATFORM_READ_SOME_H_
#define KESTREL_PLATFORM_READ_SOME_H_

#include <cstddef>

#include "platform/native_handle.h"

namespace kestrel {

// Reads up to `size` bytes, waiting for at least one. Gives the number read,
// 0 at the end of the input, and -1 when reading fails (an interruption is
// no failure: the read goes on).
std::ptrdiff_t ReadSome(NativeHandle handle, void* buffer, std::size_t size);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_READ_SOME_H_

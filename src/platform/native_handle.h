// An open file of the operating system as the platform layer holds it: a file
// descriptor on POSIX systems, a HANDLE on Windows, both kept in one integer
// type so that the headers stay the same on every system.
#ifndef KESTREL_PLATFORM_NATIVE_HANDLE_H_
#define KESTREL_PLATFORM_NATIVE_HANDLE_H_

#include <cstdint>

namespace kestrel {

using NativeHandle = std::intptr_t;

// No open file: descriptor -1, and INVALID_HANDLE_VALUE on Windows.
inline constexpr NativeHandle kNoHandle = -1;

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_NATIVE_HANDLE_H_

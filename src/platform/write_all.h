// Writing every byte of a piece to an open file, going on after interruptions,
// partial writes and a descriptor left non-blocking.
#ifndef KESTREL_PLATFORM_WRITE_ALL_H_
#define KESTREL_PLATFORM_WRITE_ALL_H_

#include <cstddef>
#include <string_view>

#include "platform/native_handle.h"

namespace kestrel {

// Returns false when the file fails (the system's last error tells why: errno,
// set to ENOSPC when it takes no byte, or GetLastError on Windows). On POSIX
// systems it uses only write() and poll(): safe in a signal handler.
bool WriteAllBytes(NativeHandle handle, const char* bytes, size_t size);

// As WriteAllBytes, but a failure is the failure stop at `location`: code 61
// for a full disk, the error's own code otherwise.
void WriteAll(NativeHandle handle, std::string_view bytes, int location);

// As WriteAllBytes, for a pipe whose reader may have gone: that makes the
// write fail rather than ending the program.
bool WriteAllToReader(NativeHandle handle, std::string_view bytes);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_WRITE_ALL_H_

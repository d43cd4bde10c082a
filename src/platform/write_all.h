// Writing every byte of a piece to a descriptor, going on after interruptions,
// partial writes and a descriptor left non-blocking.
#ifndef KESTREL_PLATFORM_WRITE_ALL_H_
#define KESTREL_PLATFORM_WRITE_ALL_H_

#include <cstddef>
#include <string_view>

namespace kestrel {

// Returns false when the descriptor fails (errno tells why; ENOSPC when it
// takes no byte). Uses only write() and poll(): safe in a signal handler.
bool WriteAllBytes(int fd, const char* bytes, size_t size);

// As WriteAllBytes, but a failure is the failure stop at `location`: code 61
// for a full disk, the error's own code otherwise.
void WriteAll(int fd, std::string_view bytes, int location);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_WRITE_ALL_H_

// Closing an open file of the operating system.
#ifndef KESTREL_PLATFORM_CLOSE_HANDLE_H_
#define KESTREL_PLATFORM_CLOSE_HANDLE_H_

#include "platform/native_handle.h"

namespace kestrel {

// Closes the file; a close that fails (a write the system could not store
// after all) is the failure stop at `location`.
void CloseOrFail(NativeHandle handle, int location);

// Closes the file whatever happens, when a failure is already on its way.
void CloseQuietly(NativeHandle handle) noexcept;

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_CLOSE_HANDLE_H_

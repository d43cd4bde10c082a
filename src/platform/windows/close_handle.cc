/*
 * Closes Win32 handles, either failing the program with the last error at the given location or
 * ignoring any failure.
 */
#include "platform/close_handle.h"

#include <windows.h>

#include "platform/windows/win32_error.h"

namespace kestrel {

void CloseOrFail(NativeHandle handle, int location) {
  if (!CloseHandle(reinterpret_cast<HANDLE>(handle))) FailWithLastError(location);
}

void CloseQuietly(NativeHandle handle) noexcept { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace kestrel

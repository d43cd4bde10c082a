#include "platform/write_all.h"

#include <windows.h>

#include "platform/windows/win32_error.h"

namespace kestrel {

bool WriteAllBytes(NativeHandle handle, const char* bytes, size_t size) {
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  while (size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, bytes, piece, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

void WriteAll(NativeHandle handle, std::string_view bytes, int location) {
  if (!WriteAllBytes(handle, bytes.data(), bytes.size())) FailWithLastError(location);
}

bool WriteAllToReader(NativeHandle handle, std::string_view bytes) {
  // A pipe whose reader has gone fails the write (ERROR_NO_DATA); no signal
  // ends the program on Windows.
  return WriteAllBytes(handle, bytes.data(), bytes.size());
}

}  // namespace kestrel

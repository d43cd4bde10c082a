#include "platform/read_some.h"

#include <windows.h>

namespace kestrel {

std::ptrdiff_t ReadSome(NativeHandle handle, void* buffer, std::size_t size) {
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (ReadFile(reinterpret_cast<HANDLE>(handle), buffer, wanted, &got, nullptr)) return got;
  // The writer of a pipe closing its end is the end of the input.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

}  // namespace kestrel

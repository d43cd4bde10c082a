#include "platform/loaded_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/failure.h"
#include "platform/program_location.h"
#include "platform/windows/win32_error.h"

namespace kestrel {
namespace {

// Closes the file at the end of the scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { CloseHandle(handle_); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

LoadedFile LoadFile(const Directory& directory, std::string_view name, int role,
                    uint64_t max_size) {
  const ScopedHandle file(reinterpret_cast<HANDLE>(directory.OpenForReading(name, role)));
  // Only a file on a disk: a pipe, the console or a device such as NUL is
  // refused like a folder.
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Fail(error::kAccessDenied, role + location::kOpen);
  }
  const uint64_t size =
      (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  if (size > max_size) Fail(error::kOutOfMemory, role + location::kOpen);
  LoadedFile loaded;
  loaded.identity = {
      information.dwVolumeSerialNumber,
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  // Read to the end as it is now, which may differ from the size seen at the
  // open if the file is being rewritten, but never past the limit.
  loaded.bytes.resize(static_cast<size_t>(size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == loaded.bytes.size()) {
      if (got > max_size) break;
      loaded.bytes.resize(std::min<size_t>(got * 2 + 4096, static_cast<size_t>(max_size) + 1));
    }
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(loaded.bytes.size() - got, 1 << 20));
    if (!ReadFile(file.get(), loaded.bytes.data() + got, wanted, &read, nullptr)) {
      FailWithLastError(role + location::kRead);
    }
    if (read == 0) break;
    got += read;
  }
  if (got > max_size) Fail(error::kOutOfMemory, role + location::kRead);
  loaded.bytes.resize(got);
  return loaded;
}

}  // namespace kestrel

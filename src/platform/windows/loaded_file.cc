#include "platform/loaded_file.h"

#include <windows.h>

#include "failure/failure.h"
#include "failure/program_location.h"
#include "platform/read_to_end.h"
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
  if (!ReadToEnd(reinterpret_cast<NativeHandle>(file.get()), size, max_size + 1, loaded.bytes)) {
    FailWithLastError(role + location::kRead);
  }
  if (loaded.bytes.size() > max_size) Fail(error::kOutOfMemory, role + location::kRead);
  return loaded;
}

}  // namespace kestrel

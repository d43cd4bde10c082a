#include "platform/path_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>

#include "platform/read_to_end.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_error.h"

namespace kestrel {

PathFile ReadPathFile(const std::string& path, const std::function<int64_t(int64_t)>& read_limit) {
  PathFile file;
  file.kind = PathFile::Kind::kOther;
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so that it is told
  // as a folder; opening a pipe never waits on Windows.
  const HANDLE handle = CreateFileW(WideText(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    file.err = ErrnoForWin32Error(GetLastError());
    return file;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)) {
    file.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                    ? PathFile::Kind::kFolder
                    : PathFile::Kind::kOrdinary;
    file.length = static_cast<int64_t>((static_cast<uint64_t>(information.nFileSizeHigh) << 32) |
                                       information.nFileSizeLow);
    file.identity = {
        information.dwVolumeSerialNumber,
        (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  }
  const int64_t limit = file.kind == PathFile::Kind::kOrdinary ? read_limit(file.length) : -1;
  if (limit > 0 &&
      !ReadToEnd(reinterpret_cast<NativeHandle>(handle), static_cast<uint64_t>(file.length),
                 static_cast<uint64_t>(limit), file.bytes)) {
    file.err = ErrnoForWin32Error(GetLastError());
  }
  CloseHandle(handle);
  return file;
}

PathEntry LookAtPath(const std::string& path) {
  PathEntry entry;
  const std::wstring wide = WideText(path);
  entry.exists = GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!entry.exists) return entry;
  // Followed through links: the file a writer of the name would reach.
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return entry;
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information)) {
    entry.target_exists = true;
    entry.target_is_folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.target = {
        information.dwVolumeSerialNumber,
        (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  }
  CloseHandle(handle);
  return entry;
}

int WriteFileInPlace(const std::string& path, std::string_view bytes, bool replace,
                     AsideName aside_name) {
  static std::atomic<unsigned> serial{0};
  // The hidden name is beside the file: in the same folder, or for
  // "C:new.mdr" in drive C's current folder, where a name starting ".C:"
  // would be a stream of a file ".C".
  // Whole paths, which every system call here takes alike.
  std::error_code whole_failed;
  std::filesystem::path target = std::filesystem::absolute(WideText(path), whole_failed);
  if (whole_failed) target = WideText(path);
  const bool fixed = aside_name == AsideName::kFixed;
  const std::wstring tail =
      fixed ? std::wstring(L"new")
            : std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial.fetch_add(1));
  const std::wstring aside =
      (target.parent_path() / (L"." + target.filename().native() + L".kestrel-" + tail)).native();
  // A fixed name left by a killed run is made anew.
  if (fixed) SetFileAttributesW(aside.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE handle =
      CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, fixed ? CREATE_ALWAYS : CREATE_NEW,
                  FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoForWin32Error(GetLastError());
  DWORD failure = 0;
  while (!bytes.empty() && failure == 0) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(handle, bytes.data(), piece, &put, nullptr)) {
      failure = GetLastError();
    } else if (put == 0) {
      failure = ERROR_DISK_FULL;
    } else {
      bytes.remove_prefix(put);
    }
  }
  if (failure == 0 && !FlushFileBuffers(handle)) failure = GetLastError();
  if (!CloseHandle(handle) && failure == 0) failure = GetLastError();
  if (failure == 0) {
    SetFileAttributesW(aside.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A file changed in place keeps what the system keeps of it beside its
    // bytes (attributes, access control, creation time): ReplaceFile swaps
    // the bytes in under the old file's entry. A new file is moved there.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool in_place =
        fixed && replace && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (in_place ? !ReplaceFileW(target.c_str(), aside.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                 nullptr, nullptr)
                 : !MoveFileExW(aside.c_str(), target.c_str(),
                                replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
      failure = GetLastError();
    } else if (in_place) {
      // Not every ReplaceFile keeps the attributes; they are put back.
      SetFileAttributesW(target.c_str(), attributes);
    }
  }
  if (failure == 0) return 0;
  DeleteFileW(aside.c_str());
  return ErrnoForWin32Error(failure);
}

}  // namespace kestrel

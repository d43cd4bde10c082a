/*
 * Maps Win32 error numbers to the program's error codes and to errno values through one table,
 * searched in order, so the two views of an error come from the same row. Errors not in the table
 * fall back to error::kFileSystem and EIO. FailWithLastError reads GetLastError and passes its
 * code to Fail.
 */
#include "platform/windows/win32_error.h"

#include <windows.h>

#include <cerrno>

#include "failure/failure.h"

namespace kestrel {
namespace {

// The one table from the Win32 errors to the program's codes and to the
// errno values of the same meaning.
struct Mapping {
  DWORD win32;
  int code;
  int err;
};
// Several Win32 errors can share a code: ERROR_SHARING_VIOLATION and ERROR_ACCESS_DENIED both give
// kAccessDenied and EACCES. Code and errno are chosen per row, as with ERROR_FILE_EXISTS, which
// gives kAccessDenied but EEXIST. The first matching row wins.
constexpr Mapping kTable[] = {
    {ERROR_FILE_NOT_FOUND, error::kFileNotFound, ENOENT},
    {ERROR_PATH_NOT_FOUND, error::kPathNotFound, ENOENT},
    {ERROR_INVALID_DRIVE, error::kPathNotFound, ENOENT},
    {ERROR_BAD_NETPATH, error::kPathNotFound, ENOENT},
    {ERROR_BAD_PATHNAME, error::kPathNotFound, ENOENT},
    {ERROR_DIRECTORY, error::kPathNotFound, ENOTDIR},
    {ERROR_TOO_MANY_OPEN_FILES, error::kTooManyFiles, EMFILE},
    {ERROR_ACCESS_DENIED, error::kAccessDenied, EACCES},
    {ERROR_NETWORK_ACCESS_DENIED, error::kAccessDenied, EACCES},
    {ERROR_SHARING_VIOLATION, error::kAccessDenied, EACCES},
    {ERROR_LOCK_VIOLATION, error::kAccessDenied, EACCES},
    {ERROR_DELETE_PENDING, error::kAccessDenied, EACCES},
    {ERROR_FILE_EXISTS, error::kAccessDenied, EEXIST},
    {ERROR_ALREADY_EXISTS, error::kAccessDenied, EEXIST},
    {ERROR_DIR_NOT_EMPTY, error::kAccessDenied, ENOTEMPTY},
    {ERROR_CANT_ACCESS_FILE, error::kAccessDenied, ELOOP},  // a link met as an output
    {ERROR_CANT_RESOLVE_FILENAME, error::kAccessDenied, ELOOP},
    {ERROR_DISK_FULL, error::kDiskFull, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, error::kDiskFull, ENOSPC},
    {ERROR_WRITE_PROTECT, error::kWriteProtected, EROFS},
    {ERROR_INVALID_NAME, error::kBadFileName, ENOENT},  // no file can have the name
    {ERROR_FILENAME_EXCED_RANGE, error::kBadFileName, ENAMETOOLONG},
    {ERROR_NOT_SAME_DEVICE, error::kRenameAcrossDisks, EXDEV},
    {ERROR_NOT_ENOUGH_MEMORY, error::kOutOfMemory, ENOMEM},
    {ERROR_OUTOFMEMORY, error::kOutOfMemory, ENOMEM},
    {ERROR_BROKEN_PIPE, error::kFileSystem, EPIPE},
    {ERROR_NO_DATA, error::kFileSystem, EPIPE},
};

}  // namespace

int ErrorCodeForWin32Error(unsigned long win32_error) {
  for (const Mapping& m : kTable) {
    if (m.win32 == win32_error) return m.code;
  }
  return error::kFileSystem;
}

int ErrnoForWin32Error(unsigned long win32_error) {
  for (const Mapping& m : kTable) {
    if (m.win32 == win32_error) return m.err;
  }
  return EIO;
}

// GetLastError is read as the argument, before Fail itself runs.
void FailWithLastError(int location) { Fail(ErrorCodeForWin32Error(GetLastError()), location); }

}  // namespace kestrel

#include <cerrno>

#include "platform/failure.h"

namespace kestrel {

int ErrorCodeForErrno(int err) {
  // The errno values of the C runtime, for failures the C and C++ libraries
  // report (the platform layer itself maps Win32 errors, win32_error.cc).
  struct Mapping {
    int err;
    int code;
  };
  static constexpr Mapping kTable[] = {
      {ENOENT, error::kFileNotFound},     {EACCES, error::kAccessDenied},
      {EPERM, error::kAccessDenied},      {EEXIST, error::kAccessDenied},
      {EISDIR, error::kAccessDenied},     {ENOTEMPTY, error::kAccessDenied},
      {ENOSPC, error::kDiskFull},         {ENOTDIR, error::kPathNotFound},
      {EMFILE, error::kTooManyFiles},     {ENFILE, error::kTooManyFiles},
      {EROFS, error::kWriteProtected},    {ENAMETOOLONG, error::kBadFileName},
      {EXDEV, error::kRenameAcrossDisks}, {ELOOP, error::kAccessDenied},
  };
  for (const Mapping& m : kTable) {
    if (m.err == err) return m.code;
  }
  return error::kFileSystem;
}

}  // namespace kestrel

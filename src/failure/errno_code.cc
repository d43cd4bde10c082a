#include <cerrno>

#include "failure/failure.h"

namespace kestrel {

int ErrorCodeForErrno(int err) {
  // The one table from the errors of the C library and the POSIX calls to the
  // program's codes (on Windows the platform layer maps Win32 errors itself).
  struct Mapping {
    int err;
    int code;
  };
  static constexpr Mapping kTable[] = {
      {ENOENT, error::kFileNotFound},      {EACCES, error::kAccessDenied},
      {EPERM, error::kAccessDenied},       {EEXIST, error::kAccessDenied},
      {EISDIR, error::kAccessDenied},      {ENOTEMPTY, error::kAccessDenied},
      {ENOSPC, error::kDiskFull},
#ifdef EDQUOT  // quotas: not on every system
      {EDQUOT, error::kDiskFull},
#endif
      {ENOTDIR, error::kPathNotFound},     {EMFILE, error::kTooManyFiles},
      {ENFILE, error::kTooManyFiles},      {EROFS, error::kWriteProtected},
      {ENAMETOOLONG, error::kBadFileName}, {EXDEV, error::kRenameAcrossDisks},
      {ELOOP, error::kAccessDenied},  // an output name that is a link
  };
  for (const Mapping& m : kTable) {
    if (m.err == err) return m.code;
  }
  return error::kFileSystem;
}

}  // namespace kestrel

#include "platform/loaded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "failure/failure.h"
#include "failure/program_location.h"
#include "platform/read_to_end.h"

namespace kestrel {

LoadedFile LoadFile(const Directory& directory, std::string_view name, int role,
                    uint64_t max_size) {
  // A named pipe given as the file is refused below like any other non-file.
  const int fd = static_cast<int>(directory.OpenForReading(name, role));
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    Fail(error::kAccessDenied, role + location::kOpen);
  }
  if (static_cast<uint64_t>(status.st_size) > max_size) {
    ::close(fd);
    Fail(error::kOutOfMemory, role + location::kOpen);
  }
  LoadedFile file;
  file.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  // Read to the end as it is now, which may differ from the size seen at the
  // open if the file is being rewritten, but never past the limit.
  const bool read = ReadToEnd(static_cast<NativeHandle>(fd), static_cast<uint64_t>(status.st_size),
                              max_size + 1, file.bytes);
  const int err = errno;
  ::close(fd);
  if (!read) FailWithErrno(err, role + location::kRead);
  if (file.bytes.size() > max_size) Fail(error::kOutOfMemory, role + location::kRead);
  return file;
}

}  // namespace kestrel

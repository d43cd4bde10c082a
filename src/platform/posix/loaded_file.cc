#include "platform/loaded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/program_location.h"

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
  file.bytes.resize(static_cast<size_t>(status.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == file.bytes.size()) {
      if (got > max_size) break;
      file.bytes.resize(std::min<size_t>(got * 2 + 4096, static_cast<size_t>(max_size) + 1));
    }
    const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      ::close(fd);
      FailWithErrno(err, role + location::kRead);
    }
  }
  ::close(fd);
  if (got > max_size) Fail(error::kOutOfMemory, role + location::kRead);
  file.bytes.resize(got);
  return file;
}

}  // namespace kestrel

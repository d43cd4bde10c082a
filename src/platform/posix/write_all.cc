#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"

namespace kestrel {

bool WriteAllBytes(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
    } else if (n == 0) {
      errno = ENOSPC;
      return false;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      return false;
    }
  }
  return true;
}

void WriteAll(int fd, std::string_view bytes, int location) {
  if (!WriteAllBytes(fd, bytes.data(), bytes.size())) FailWithErrno(errno, location);
}

}  // namespace kestrel

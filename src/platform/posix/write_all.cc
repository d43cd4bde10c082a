#include "platform/write_all.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "failure/failure.h"

namespace kestrel {

bool WriteAllBytes(NativeHandle handle, const char* bytes, size_t size) {
  const int fd = static_cast<int>(handle);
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

void WriteAll(NativeHandle handle, std::string_view bytes, int location) {
  if (!WriteAllBytes(handle, bytes.data(), bytes.size())) FailWithErrno(errno, location);
}

bool WriteAllToReader(NativeHandle handle, std::string_view bytes) {
  // SIGPIPE is held back, so that a reader closing the pipe turns into a
  // failed write (EPIPE) rather than ending the program. A SIGPIPE raised by
  // the write is taken off the pending set before the mask is put back.
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t old_mask;
  const bool masked = pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask) == 0;

  const bool ok = WriteAllBytes(handle, bytes.data(), bytes.size());

  if (masked) {
    if (!ok && errno == EPIPE && !already_pending) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  }
  return ok;
}

}  // namespace kestrel

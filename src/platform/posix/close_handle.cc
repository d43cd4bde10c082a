#include "platform/close_handle.h"

#include <unistd.h>

#include <cerrno>

#include "failure/failure.h"

namespace kestrel {

void CloseOrFail(NativeHandle handle, int location) {
  // EINTR: the descriptor is closed all the same on Linux.
  if (::close(static_cast<int>(handle)) != 0 && errno != EINTR) FailWithErrno(errno, location);
}

void CloseQuietly(NativeHandle handle) noexcept { ::close(static_cast<int>(handle)); }

}  // namespace kestrel

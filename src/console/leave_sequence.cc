/*
 * Keeps the screen's leave sequence in two fixed buffers. PublishLeaveSequence fills the buffer
 * that is not current and then switches leave_current to it. WriteLeaveSequence writes the current
 * buffer only when screen_drawn was set, and clears that flag, so a repeated call writes nothing.
 */
#include "console/leave_sequence.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/write_all.h"

namespace kestrel {
namespace {

struct LeaveBuffer {
  char bytes[64];
  size_t size;
};
LeaveBuffer leave_buffers[2];
std::atomic<int> leave_current{0};
std::atomic<NativeHandle> screen_handle{kNoHandle};
std::atomic<bool> screen_drawn{false};

static_assert(std::atomic<NativeHandle>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the leave sequence is read from signal handlers");

}  // namespace

void PublishLeaveSequence(NativeHandle screen, std::string_view sequence) {
  const int spare = 1 - leave_current.load();
  LeaveBuffer& buffer = leave_buffers[spare];
  // A sequence longer than the 64-byte buffer is cut to its first 64 bytes.
  buffer.size = std::min(sequence.size(), sizeof buffer.bytes);
  std::memcpy(buffer.bytes, sequence.data(), buffer.size);
  leave_current.store(spare);
  screen_handle.store(screen);
  screen_drawn.store(true);
}

void WriteLeaveSequence() {
  if (!screen_drawn.exchange(false)) return;
  const LeaveBuffer& buffer = leave_buffers[leave_current.load()];
  WriteAllBytes(screen_handle.load(), buffer.bytes, buffer.size);
}

}  // namespace kestrel

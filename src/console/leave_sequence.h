// The bytes that hand the screen back (colours reset, the cursor shown on a
// fresh line), kept where a signal or console control handler can reach them.
// They are prepared after every Present in the spare one of two buffers, and
// the switch to it is a single atomic store: a handler always finds a
// complete sequence.
#ifndef KESTREL_CONSOLE_LEAVE_SEQUENCE_H_
#define KESTREL_CONSOLE_LEAVE_SEQUENCE_H_

#include <string_view>

#include "platform/native_handle.h"

namespace kestrel {

// Keeps `sequence` for `screen` and marks the screen as drawn on.
void PublishLeaveSequence(NativeHandle screen, std::string_view sequence);

// Writes the kept sequence once, if the screen has been drawn on since the
// last time. Uses only atomics and the write of the platform layer: safe in a
// signal handler.
void WriteLeaveSequence();

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_LEAVE_SEQUENCE_H_

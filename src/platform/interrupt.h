// Ctrl+C, SIGTERM and SIGHUP during a conversion (on Windows Ctrl+C,
// Ctrl+Break and the console window closing). Once one arrives the run takes
// no further cartridge, the cartridges under way abandon their temporary
// folders, and the process then ends by the same signal, leaving no temporary
// folder behind.
#ifndef KESTREL_PLATFORM_INTERRUPT_H_
#define KESTREL_PLATFORM_INTERRUPT_H_

#include <atomic>

namespace kestrel {

// The number of the signal that arrived, 0 while none has.
const std::atomic<int>& InterruptSignal();

// From now on the signals are caught and recorded rather than ending the
// process at once.
void CatchInterrupts();

// Ends the process by the signal that arrived, as if it had not been caught.
[[noreturn]] void EndByInterrupt();

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_INTERRUPT_H_

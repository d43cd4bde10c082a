/*
 * Records which of SIGINT, SIGTERM or SIGHUP arrived, for polling through InterruptSignal;
 * EndByInterrupt then ends the process by that signal.
 */
#include "platform/interrupt.h"

#include <signal.h>

#include <cstdlib>

namespace kestrel {
namespace {

std::atomic<int> interrupt_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RecordSignal(int number) { interrupt_signal.store(number); }

}  // namespace

const std::atomic<int>& InterruptSignal() { return interrupt_signal; }

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume rather than failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int number : kCaught) ::sigaction(number, &action, nullptr);
}

void EndByInterrupt() {
  const int number = interrupt_signal.load();
  ::signal(number, SIG_DFL);
  ::raise(number);
  // 128 plus the number, as a shell reports a death by signal: 130 for SIGINT.
  std::_Exit(128 + number);  // should the signal be blocked
}

}  // namespace kestrel

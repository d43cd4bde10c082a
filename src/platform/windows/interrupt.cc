#include "platform/interrupt.h"

#include <windows.h>

#include <csignal>

namespace kestrel {
namespace {

std::atomic<int> interrupt_signal{0};

// The console's events under the numbers of the signals they stand for.
BOOL WINAPI RecordControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      interrupt_signal.store(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      interrupt_signal.store(SIGBREAK);
      return TRUE;
    default:
      // The window closing, a log-off or a shut-down: the program is ended
      // when this returns, so the run is given a moment to abandon its
      // temporary folders first.
      interrupt_signal.store(SIGTERM);
      Sleep(2000);
      return FALSE;
  }
}

}  // namespace

const std::atomic<int>& InterruptSignal() { return interrupt_signal; }

void CatchInterrupts() { SetConsoleCtrlHandler(RecordControlEvent, TRUE); }

void EndByInterrupt() {
  // The status of a console program that Ctrl+C or Ctrl+Break ended.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace kestrel

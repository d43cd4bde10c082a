// The keyboard side of the terminal that is the same on every system: keys
// decoded from the bytes each system's ReadInput feeds in, the wait that
// tells the Esc key from the start of a sequence, and the look for Ctrl+C.
#include <optional>

#include "console/terminal.h"
#include "console/terminal_events.h"

namespace kestrel {
namespace {

constexpr int kEscapeWaitMs = 50;

}  // namespace

Key TerminalKeyboard::ReadKey() {
  for (;;) {
    // Back from a suspension: a key that changes nothing, so that the line
    // input presents the screen again before it waits.
    if (TakeResumption()) return Key{Key::Kind::kOther, 0};
    if (std::optional<Key> key = decoder_.Next()) return *key;
    if (ended_) {
      if (std::optional<Key> key = decoder_.FinishSequence()) return *key;
      return Key{Key::Kind::kEnd, 0};
    }
    // An escape sequence has started: its rest comes at once or not at all,
    // and without it the ESC is the Esc key.
    if (decoder_.SequenceStarted() && !WaitForInput(kEscapeWaitMs)) {
      return *decoder_.FinishSequence();
    }
    ReadInput();
  }
}

bool TerminalKeyboard::BreakPending() {
  // Bounded, so that a flood of input cannot hold the program here.
  for (int i = 0; i < 64 && !ended_ && WaitForInput(0); ++i) ReadInput();
  return decoder_.BreakQueued();
}

}  // namespace kestrel

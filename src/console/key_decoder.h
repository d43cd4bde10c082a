// Turns the bytes a terminal in raw mode sends into keys.
#ifndef KESTREL_CONSOLE_KEY_DECODER_H_
#define KESTREL_CONSOLE_KEY_DECODER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard.h"

namespace kestrel {

// Collects the bytes read from the terminal and hands them out as keys.
// Characters, Backspace (8 or 127, given as 8), Enter (13 or 10, given as 13)
// and other control bytes are byte keys; byte 3 is Ctrl+Break. Escape
// sequences (ESC [ ... final, ESC O x) are the Left arrow for ESC [ D and
// ESC O D and some other key otherwise, as is ESC with a printable byte (Alt)
// and every byte from 128 up together with the UTF-8 continuation bytes
// after it. A lone ESC is the Esc key, but only the reader can tell it from
// the start of a sequence, by waiting a moment: until then it stays queued.
class KeyDecoder {
 public:
  void Feed(std::string_view bytes);

  // The next key made by the queued bytes, or nothing when none are left or
  // they are the start of an escape sequence whose rest has not arrived yet.
  std::optional<Key> Next();

  // True when Next() left bytes queued: an escape sequence has started.
  bool SequenceStarted() const { return head_ < bytes_.size(); }

  // Like Next(), but when no more bytes are coming to complete a started escape
  // sequence: a lone ESC is then the Esc key, a cut-off sequence some other
  // key. Nothing only when no bytes are queued.
  std::optional<Key> FinishSequence();

  // True when a Ctrl+Break (byte 3) is among the bytes not yet handed out.
  bool BreakQueued() const;

 private:
  void Consume(size_t count);
  Key TakeSingleByte();

  std::string bytes_;
  size_t head_ = 0;
  // Continuation bytes still due for the last UTF-8 character, which has
  // already been handed out as one key.
  int continuation_bytes_due_ = 0;
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_KEY_DECODER_H_

// src/words: the small text forms the messages of every layer share: a count
// with its noun, bytes from a cartridge or a tape shown safely, a name quoted
// and its trailing blanks trimmed, hex digits.
//
// Bytes from a cartridge or a tape shown in a line of text: printable ASCII
// as it is, every other byte (and the backslash) escaped, so that a name of
// control codes or Spectrum graphics cannot upset a terminal or a reader.
#ifndef KESTREL_WORDS_SHOWN_BYTES_H_
#define KESTREL_WORDS_SHOWN_BYTES_H_

#include <string>
#include <string_view>

namespace kestrel {

// "run", "a\xAAb", "back\\slash".
std::string ShownBytes(std::string_view bytes);

}  // namespace kestrel

#endif  // KESTREL_WORDS_SHOWN_BYTES_H_

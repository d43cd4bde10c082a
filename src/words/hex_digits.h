// A byte's value as two hex digits, the form every message shows bytes in.
#ifndef KESTREL_WORDS_HEX_DIGITS_H_
#define KESTREL_WORDS_HEX_DIGITS_H_

#include <cstdint>
#include <string>

namespace kestrel {

// Two upper-case digits: 0x0A gives "0A", 0x9B "9B".
std::string HexDigits(uint8_t byte);

}  // namespace kestrel

#endif  // KESTREL_WORDS_HEX_DIGITS_H_

/*
 * Maps a byte to two upper-case hex digits through a 16-character table.
 */
#include "words/hex_digits.h"

namespace kestrel {

std::string HexDigits(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

}  // namespace kestrel

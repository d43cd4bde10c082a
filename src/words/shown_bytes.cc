/*
 * Renders bytes for display: printable ASCII stays as it is, a backslash is doubled and any other
 * byte becomes \xHH through HexDigits.
 */
#include "words/shown_bytes.h"

#include <cstdint>

#include "words/hex_digits.h"

namespace kestrel {

std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto value = static_cast<uint8_t>(byte);
    // Tested first because the backslash lies in the printable range; doubling it keeps a literal
    // "\x41" in a name apart from an escaped byte.
    if (value == '\\') {
      shown += "\\\\";
    } else if (value >= 0x20 && value <= 0x7E) {
      shown.push_back(byte);
    } else {
      shown += "\\x" + HexDigits(value);
    }
  }
  return shown;
}

}  // namespace kestrel

/*
 * Turns a typed name back into its 10-byte blank-padded form. It strips one pair of surrounding
 * quotes, decodes the backslash escapes that QuotedName and ShownBytes produce, and refuses any
 * result longer than 10 bytes.
 */
#include "words/typed_name.h"

namespace kestrel {
namespace {

constexpr size_t kNameLength = 10;

// Returns -1 for a character that is not a hex digit, so callers test the result against 0.
int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> TypedName(std::string_view typed) {
  // A lone `"` is not treated as quoted, because both ends must be quotes and the size must be at
  // least 2.
  const bool quoted = typed.size() >= 2 && typed.front() == '"' && typed.back() == '"';
  if (quoted) typed = typed.substr(1, typed.size() - 2);
  std::string name;
  for (size_t at = 0; at < typed.size(); ++at) {
    const char byte = typed[at];
    const std::string_view rest = typed.substr(at + 1);
    // \" is an escape only inside quotes; outside them, the backslash is kept as a byte.
    if (byte == '\\' && !rest.empty() && (rest[0] == '\\' || (quoted && rest[0] == '"'))) {
      name.push_back(rest[0]);
      ++at;
    } else if (byte == '\\' && rest.size() >= 3 && rest[0] == 'x' && HexValue(rest[1]) >= 0 &&
               HexValue(rest[2]) >= 0) {
      name.push_back(static_cast<char>(HexValue(rest[1]) * 16 + HexValue(rest[2])));
      // Together with the loop's ++at, this skips the x and both digits, so \xAA yields the one
      // byte 0xAA.
      at += 3;
    } else {
      name.push_back(byte);
    }
  }
  // Length is counted after decoding, so \xAA counts as one byte.
  if (name.size() > kNameLength) return std::nullopt;
  // Pads with blanks, so "run" becomes "run" and seven blanks.
  name.resize(kNameLength, ' ');
  return name;
}

}  // namespace kestrel

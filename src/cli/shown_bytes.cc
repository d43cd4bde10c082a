/*
 * Escapes bytes for display: a backslash is doubled, printable ASCII is kept, and any other byte
 * becomes \xHH in upper-case hex. QuotedName trims trailing blanks, escapes the rest, puts a
 * backslash before each double quote and wraps the result in quotes.
 */
#include "cli/shown_bytes.h"

namespace kestrel {

std::string ShownBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value == '\\') {
      shown += "\\\\";
    } else if (value >= 0x20 && value <= 0x7E) {
      shown.push_back(byte);
    } else {
      shown += "\\x";
      shown.push_back(kHex[value >> 4]);
      shown.push_back(kHex[value & 0x0F]);
    }
  }
  return shown;
}

std::string QuotedName(std::string_view name) {
  // For a name made only of blanks, npos selects nothing and the result is "".
  const size_t kept = name.find_last_not_of(' ');
  const std::string shown =
      ShownBytes(name.substr(0, kept == std::string_view::npos ? 0 : kept + 1));
  std::string quoted = "\"";
  for (const char byte : shown) {
    if (byte == '"') quoted.push_back('\\');
    quoted.push_back(byte);
  }
  return quoted + "\"";
}

}  // namespace kestrel

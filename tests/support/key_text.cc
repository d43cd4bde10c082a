/*
 * Turns keys read from a Keyboard into short words for tests to compare and print.
 */
#include "support/key_text.h"

namespace kestrel::testing {

std::string KeyText(const Key& key) {
  switch (key.kind) {
    case Key::Kind::kByte:
      // Space (32) and 127 fall outside the range, so a space key prints as "#32".
      if (key.byte > ' ' && key.byte < 127) return std::string(1, static_cast<char>(key.byte));
      return "#" + std::to_string(key.byte);
    case Key::Kind::kLeft:
      return "Left";
    case Key::Kind::kOther:
      return "Other";
    case Key::Kind::kBreak:
      return "Break";
    case Key::Kind::kEnd:
      return "End";
  }
  return "?";
}

std::vector<std::string> ReadKeys(Keyboard& keyboard, int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back(KeyText(keyboard.ReadKey()));
  return keys;
}

}  // namespace kestrel::testing

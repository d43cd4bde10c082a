#include "console/windows/console_keys.h"

namespace kestrel {
namespace {

// UTF-8 of one UTF-16 unit; a surrogate half stands for a character beyond
// the first plane, which is one key whatever its bytes.
void AppendUtf8(std::string& out, wchar_t unit) {
  const unsigned code = unit;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code >= 0xD800 && code < 0xDC00) {
    out += "\xF0\x9F\x80\x80";
  } else if (code >= 0xDC00 && code < 0xE000) {
    // The second half of a pair whose first half gave the key.
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::string ConsoleKeyBytes(const KEY_EVENT_RECORD& key) {
  switch (key.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CANCEL:  // Ctrl+Break: the control handler takes it
      return {};
    case VK_LEFT:
      return "\x1b[D";
    case VK_BACK:
      return "\x08";
    case VK_RETURN:
      return "\r";
    case VK_ESCAPE:
      return "\x1b";
    default:
      break;
  }
  const wchar_t character = key.uChar.UnicodeChar;
  if (character == 0) return "\x1b[Z";
  std::string bytes;
  // Alt with a character (but not AltGr, which is Ctrl and Alt) is sent as
  // ESC and the character by a terminal: some other key.
  const DWORD state = key.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  if (alt && !ctrl) bytes.push_back('\x1b');
  AppendUtf8(bytes, character);
  return bytes;
}

}  // namespace kestrel

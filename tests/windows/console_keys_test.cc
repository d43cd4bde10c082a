// Keys pressed on the Windows console, through the same decoder as a
// terminal's bytes: the keys the line input edits with come out as on a
// terminal, and keys it does not know are one other key each.
#include "console/windows/console_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "support/key_text.h"

namespace kestrel {
namespace {

using testing::KeyText;

KEY_EVENT_RECORD Press(WORD virtual_key, wchar_t character = 0, DWORD state = 0) {
  KEY_EVENT_RECORD key{};
  key.bKeyDown = TRUE;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = virtual_key;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = state;
  return key;
}

// The keys the presses make, as the terminal keyboard hands them out once
// no more input comes.
std::vector<std::string> Keys(const std::vector<KEY_EVENT_RECORD>& presses) {
  KeyDecoder decoder;
  for (const KEY_EVENT_RECORD& press : presses) decoder.Feed(ConsoleKeyBytes(press));
  std::vector<std::string> keys;
  while (std::optional<Key> key = decoder.FinishSequence()) keys.push_back(KeyText(*key));
  return keys;
}

TEST(ConsoleKeysTest, EditingKeysAsOnATerminal) {
  const struct {
    const char* what;
    std::vector<KEY_EVENT_RECORD> presses;
    std::vector<std::string> keys;
  } kCases[] = {
      {"letters and digits", {Press('A', L'a'), Press('1', L'1')}, {"a", "1"}},
      {"shifted", {Press(VK_SHIFT, 0, SHIFT_PRESSED), Press('A', L'A', SHIFT_PRESSED)}, {"A"}},
      {"Enter", {Press(VK_RETURN, L'\r')}, {"#13"}},
      {"Ctrl+Enter", {Press(VK_RETURN, L'\n', LEFT_CTRL_PRESSED)}, {"#13"}},
      {"Backspace", {Press(VK_BACK, L'\b')}, {"#8"}},
      {"Esc alone", {Press(VK_ESCAPE, 0x1b)}, {"#27"}},
      {"Left arrow", {Press(VK_LEFT)}, {"Left"}},
      {"Ctrl+C",
       {Press(VK_CONTROL, 0, LEFT_CTRL_PRESSED), Press('C', 3, LEFT_CTRL_PRESSED)},
       {"Break"}},
      {"Ctrl+Break is the handler's", {Press(VK_CANCEL, 3, LEFT_CTRL_PRESSED)}, {}},
      {"arrows, Delete, F1",
       {Press(VK_RIGHT), Press(VK_DELETE), Press(VK_F1)},
       {"Other", "Other", "Other"}},
      {"Alt with a letter", {Press('X', L'x', LEFT_ALT_PRESSED)}, {"Other"}},
      {"AltGr with a letter", {Press('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)}, {"@"}},
      {"letters beyond ASCII", {Press('E', L'\u00e9'), Press('E', L'\u20ac')}, {"Other", "Other"}},
      {"a surrogate pair",
       {Press(0, L'\xd83d'), Press(0, L'\xde00'), Press('B', L'b')},
       {"Other", "b"}},
      {"Esc then a letter typed later",
       {Press(VK_ESCAPE, 0x1b), Press('A', L'a')},
       {"Other"}},  // as a terminal sends Alt+a: the reader's wait tells them apart
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Keys(c.presses), c.keys) << c.what;
  }
}

TEST(ConsoleKeysTest, ModifierAndLockKeysAloneGiveNothing) {
  for (const int key :
       {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL, VK_LWIN, VK_RWIN}) {
    EXPECT_EQ(ConsoleKeyBytes(Press(static_cast<WORD>(key))), "") << key;
  }
}

}  // namespace
}  // namespace kestrel

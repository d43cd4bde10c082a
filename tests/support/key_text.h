// Keys written as short words, so that tests compare and print key sequences.
#ifndef KESTREL_TESTS_SUPPORT_KEY_TEXT_H_
#define KESTREL_TESTS_SUPPORT_KEY_TEXT_H_

#include <string>
#include <vector>

#include "console/keyboard.h"

namespace kestrel::testing {

// "a" for a printable byte key, "#13" for any other byte key, and "Left",
// "Other", "Break" or "End" for the other kinds.
std::string KeyText(const Key& key);

// Reads `count` keys.
std::vector<std::string> ReadKeys(Keyboard& keyboard, int count);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_KEY_TEXT_H_

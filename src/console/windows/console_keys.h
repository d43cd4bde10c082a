// The console's key events as the bytes a terminal sends for the same keys,
// so that the Windows keyboard and the POSIX one read keys through the same
// decoder.
#ifndef KESTREL_CONSOLE_WINDOWS_CONSOLE_KEYS_H_
#define KESTREL_CONSOLE_WINDOWS_CONSOLE_KEYS_H_

#include <windows.h>

#include <string>

namespace kestrel {

// The bytes for a key pressed (a key-down event): characters as UTF-8 (Ctrl+C
// is byte 3), Enter as CR, Backspace as BS, Esc as ESC, the Left arrow as
// ESC [ D, Alt with a character as ESC and the character, and every other key
// without a character as an escape sequence of some other key. Shift, Ctrl,
// Alt and the lock keys alone give nothing, nor does Ctrl+Break, which the
// console control handler takes.
std::string ConsoleKeyBytes(const KEY_EVENT_RECORD& key);

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_WINDOWS_CONSOLE_KEYS_H_

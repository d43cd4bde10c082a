// The program's dialogue: the banner and menu, the information screen, the
// choice of mode and the cartridge name, up to the start of the scan.
#ifndef KESTREL_CONSOLE_MENU_H_
#define KESTREL_CONSOLE_MENU_H_

#include "console/console.h"
#include "platform/directory.h"

namespace kestrel {

// Runs the program in `start` (the directory holding the cartridge image).
// Returns at the program's orderly ends; Ctrl+Break and the end of the
// keyboard input throw ProgramEnd, failures Failure.
void RunProgram(Console& console, Directory& start);

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_MENU_H_

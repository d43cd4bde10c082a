// src/console: the interactive face: the menu, the 80 x 25 screen and its
// terminal, keys and line input, the transcript of piped runs, the work
// folder's outputs, the screen's reports and the one-line failure stop.
//
// The interactive program: sets up the console on whatever the standard
// streams are (a terminal, or pipes and files), runs the menu and the scan,
// and turns a failure into the one-line failure stop.
#ifndef KESTREL_CONSOLE_INTERACTIVE_PROGRAM_H_
#define KESTREL_CONSOLE_INTERACTIVE_PROGRAM_H_

namespace kestrel {

// Returns the exit status: 1 after a failure stop, 0 at every other end.
int RunInteractiveProgram();

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_INTERACTIVE_PROGRAM_H_

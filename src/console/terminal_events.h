// What each system's terminal has seen happen to it, told to the parts of the
// terminal that both systems share. Each is true once per happening, and may
// be set from a signal handler or a console control thread.
#ifndef KESTREL_CONSOLE_TERMINAL_EVENTS_H_
#define KESTREL_CONSOLE_TERMINAL_EVENTS_H_

namespace kestrel {

// The window's size has changed, or the program has come back from a
// suspension: the next Present draws the whole screen.
bool TakeRedrawRequest();

// The program has come back from a suspension (a POSIX terminal only): the
// screen is to be presented again before the next wait for a key.
bool TakeResumption();

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_TERMINAL_EVENTS_H_

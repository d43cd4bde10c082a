// The process's standard input, output and error as the faces use them: which
// of them is a terminal (a console window on Windows), and their handles.
#ifndef KESTREL_PLATFORM_STANDARD_STREAMS_H_
#define KESTREL_PLATFORM_STANDARD_STREAMS_H_

#include "platform/native_handle.h"

namespace kestrel {

enum class StandardStream { kInput, kOutput, kError };

NativeHandle StandardHandle(StandardStream stream);

// True when the stream is a terminal the user sees or types at; false for a
// pipe, a file or a device.
bool IsTerminal(StandardStream stream);

// The width of the terminal the stream shows on, in columns; 0 when it is
// not a terminal or does not tell.
int TerminalColumns(StandardStream stream);

// Readies standard output and error for the faces, once as the program
// starts: the C library's stdout and stderr pass bytes unchanged, so that
// every line ends as the program wrote it ("\n" stays "\n" on Windows too),
// and a Windows console takes the escape sequences of the progress line
// (the console's earlier mode is put back as the program exits).
void PrepareStandardStreams();

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_STANDARD_STREAMS_H_

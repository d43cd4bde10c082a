#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace kestrel {

NativeHandle StandardHandle(StandardStream stream) {
  DWORD which = STD_ERROR_HANDLE;
  if (stream == StandardStream::kInput) which = STD_INPUT_HANDLE;
  if (stream == StandardStream::kOutput) which = STD_OUTPUT_HANDLE;
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return kNoHandle;
  return reinterpret_cast<NativeHandle>(handle);
}

bool IsTerminal(StandardStream stream) {
  // A console answers GetConsoleMode; a pipe, a file or the NUL device, all
  // of which may stand where a console was, do not.
  const NativeHandle handle = StandardHandle(stream);
  if (handle == kNoHandle) return false;
  DWORD mode = 0;
  return GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_CHAR &&
         GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

int TerminalColumns(StandardStream stream) {
  const NativeHandle handle = StandardHandle(stream);
  CONSOLE_SCREEN_BUFFER_INFO information;
  if (handle == kNoHandle ||
      !GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(handle), &information)) {
    return 0;
  }
  return information.srWindow.Right - information.srWindow.Left + 1;
}

void UseBinaryStandardStreams() {
  // The C runtime turns "\n" into "\r\n" on text-mode streams; the program's
  // output is the same bytes on every system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace kestrel

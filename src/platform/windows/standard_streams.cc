#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace kestrel {
namespace {

// The console modes PrepareStandardStreams changed, to put back at exit.
struct SavedMode {
  HANDLE handle;
  DWORD mode;
};
SavedMode saved_modes[2];
int saved_count = 0;

void RestoreConsoleModes() {
  for (int i = 0; i < saved_count; ++i) SetConsoleMode(saved_modes[i].handle, saved_modes[i].mode);
}

}  // namespace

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

void PrepareStandardStreams() {
  // The C runtime turns "\n" into "\r\n" on text-mode streams; the program's
  // output is the same bytes on every system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  for (const StandardStream stream : {StandardStream::kOutput, StandardStream::kError}) {
    const HANDLE handle = reinterpret_cast<HANDLE>(StandardHandle(stream));
    DWORD mode = 0;
    if (!IsTerminal(stream) || !GetConsoleMode(handle, &mode)) continue;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) continue;
    if (!SetConsoleMode(handle,
                        mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      continue;
    }
    saved_modes[saved_count++] = {handle, mode};
    if (saved_count == 1) std::atexit(RestoreConsoleModes);
  }
}

}  // namespace kestrel

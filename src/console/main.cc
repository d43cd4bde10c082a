// The entry point: sets up the console on whatever the standard streams are,
// runs the program, and turns its end or failure into the process's end.
#include <unistd.h>

#include <memory>

#include "console/console.h"
#include "console/directory.h"
#include "console/failure.h"
#include "console/failure_stop.h"
#include "console/menu.h"
#include "console/pipe_keyboard.h"
#include "console/screen.h"
#include "console/transcript.h"

int main() {
  using namespace kestrel;
  Screen screen;
  std::unique_ptr<Keyboard> keyboard = std::make_unique<PipeKeyboard>(STDIN_FILENO);
  TranscriptWriter transcript(STDOUT_FILENO);
  screen.SetObserver(&transcript);
  Console console(screen, *keyboard, &transcript);
  try {
    Directory start = Directory::StartDirectory();
    RunProgram(console, start);
  } catch (const ProgramEnd&) {
  } catch (const Failure& failure) {
    ShowFailureStop(screen, failure);
  }
  console.Present();
  return 0;
}

#include "console/interactive_program.h"

#include <unistd.h>

#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "console/console.h"
#include "console/failure_stop.h"
#include "console/menu.h"
#include "console/pipe_keyboard.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/transcript.h"
#include "platform/directory.h"
#include "platform/failure.h"

namespace kestrel {
namespace {

// Location of failures that no operation of the program reports itself.
constexpr int kUnexpectedFailure = 1;

}  // namespace

int RunInteractiveProgram() {
  std::optional<TerminalSession> session;
  if (::isatty(STDIN_FILENO) || ::isatty(STDOUT_FILENO)) session.emplace();

  std::unique_ptr<Keyboard> keyboard;
  if (::isatty(STDIN_FILENO)) {
    keyboard = std::make_unique<TerminalKeyboard>(STDIN_FILENO);
  } else {
    keyboard = std::make_unique<PipeKeyboard>(STDIN_FILENO);
  }
  std::unique_ptr<TerminalScreen> terminal;
  std::unique_ptr<TranscriptWriter> transcript;
  ScreenPresenter* presenter;
  Screen screen;
  if (::isatty(STDOUT_FILENO)) {
    terminal = std::make_unique<TerminalScreen>(STDOUT_FILENO);
    screen.SetObserver(terminal.get());
    presenter = terminal.get();
  } else {
    transcript = std::make_unique<TranscriptWriter>(STDOUT_FILENO);
    screen.SetObserver(transcript.get());
    presenter = transcript.get();
  }
  Console console(screen, *keyboard, presenter);

  // A failure stop exits with status 1, so that scripts see it; every other
  // end with 0.
  int status = 0;
  try {
    Directory start = Directory::StartDirectory();
    RunProgram(console, start);
  } catch (const ProgramEnd&) {
  } catch (const Failure& failure) {
    ShowFailureStop(screen, failure);
    status = 1;
  } catch (const std::bad_alloc&) {
    ShowFailureStop(screen, Failure(error::kOutOfMemory, kUnexpectedFailure));
    status = 1;
  } catch (const std::exception&) {
    ShowFailureStop(screen, Failure(error::kFileSystem, kUnexpectedFailure));
    status = 1;
  }
  // Every stream of the run is closed by now; show the last of the screen,
  // then hand the terminal back (the destructors, in reverse order).
  // A transcript ends with a complete line, as a terminal is handed back with
  // the cursor on a fresh one.
  if (transcript && screen.column() != 0) transcript->OnLineBreak();
  console.Present();
  return status;
}

}  // namespace kestrel

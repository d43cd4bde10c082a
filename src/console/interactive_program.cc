#include "console/interactive_program.h"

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
#include "failure/failure.h"
#include "platform/directory.h"
#include "platform/standard_streams.h"

namespace kestrel {
namespace {

// Location of failures that no operation of the program reports itself.
constexpr int kUnexpectedFailure = 1;

}  // namespace

int RunInteractiveProgram() {
  const bool input_is_terminal = IsTerminal(StandardStream::kInput);
  const bool output_is_terminal = IsTerminal(StandardStream::kOutput);
  std::optional<TerminalSession> session;
  if (input_is_terminal || output_is_terminal) session.emplace();

  const NativeHandle input = StandardHandle(StandardStream::kInput);
  std::unique_ptr<Keyboard> keyboard;
  if (input_is_terminal) {
    keyboard = std::make_unique<TerminalKeyboard>(input);
  } else {
    keyboard = std::make_unique<PipeKeyboard>(input);
  }
  std::unique_ptr<TerminalScreen> terminal;
  std::unique_ptr<TranscriptWriter> transcript;
  ScreenPresenter* presenter;
  Screen screen;
  const NativeHandle output = StandardHandle(StandardStream::kOutput);
  if (output_is_terminal) {
    terminal = std::make_unique<TerminalScreen>(output);
    screen.SetObserver(terminal.get());
    presenter = terminal.get();
  } else {
    transcript = std::make_unique<TranscriptWriter>(output);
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

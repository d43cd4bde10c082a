// A real terminal for end-to-end tests: a tmux session on a private server,
// with a shell in a chosen folder, driven by typed keys and read back as the
// rows, colours and cursor a person at the terminal would see.
#ifndef KESTREL_TESTS_SUPPORT_TMUX_SESSION_H_
#define KESTREL_TESTS_SUPPORT_TMUX_SESSION_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace kestrel::testing {

// How a command run to its end went.
struct CommandOutcome {
  int exit_status = -1;  // 128 + the signal number when a signal ended it
  std::string output;    // standard output
  std::string errors;    // standard error, or why the command could not start
};

// Runs `arguments` (the program is looked up in PATH) with the test's
// environment less the variables that tie tmux to an enclosing session.
CommandOutcome RunCommand(const std::vector<std::string>& arguments);

// One character cell of the pane, with its colours as the SGR numbers that
// select them: 30..37 and 90..97 (39 the default) for the foreground, 40..47
// and 100..107 (49 the default) for the background, 1000 + n for colour n of
// the 256, 2000 for a true colour. `attributes` has bit n set for SGR n
// (1 bold .. 9 crossed out).
struct PaneCell {
  std::string glyph;  // UTF-8
  int foreground = 39;
  int background = 49;
  unsigned attributes = 0;

  bool operator==(const PaneCell&) const = default;
};

// The cells of a capture made with its escape sequences ("capture-pane -e"):
// one row per line. The colours carry on from line to line, as tmux writes
// only their changes.
std::vector<std::vector<PaneCell>> ParseColouredCapture(std::string_view capture);

// The pane as seen at one moment: its rows without trailing blanks, and the
// 0-based cursor position.
struct PaneView {
  std::vector<std::string> rows;
  int cursor_row = -1;
  int cursor_column = -1;

  // The rows, numbered, for failure messages.
  std::string Dump() const;
  // The index of the first row that equals `text`, at or after `from`; -1 if
  // none does.
  int FindRow(std::string_view text, int from = 0) const;
};

// A tmux server of its own (its socket in a folder of its own, so that tests
// can run side by side without touching anybody's tmux), killed when the
// object goes. Calls after Start throw std::runtime_error when tmux fails.
class TmuxSession {
 public:
  static constexpr std::string_view kPrompt = "PROMPT$";

  TmuxSession() = default;
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // True when a tmux program is found in PATH.
  static bool Installed();

  // Starts a session of exactly `width` x `height` cells running bash, with
  // no start-up files, a clean environment and the prompt "PROMPT$ ", in
  // `folder`; waits for the first prompt. Gives an empty text on success, or
  // what went wrong.
  std::string Start(const std::string& folder, int width, int height);

  // Sends keys by their tmux names ("Enter", "BSpace", "Left", "Escape",
  // "C-c"), each one exactly once.
  void SendKeys(const std::vector<std::string>& key_names);
  // Types `text` character for character.
  void Type(std::string_view text);
  // Types `text` and then Enter.
  void TypeLine(std::string_view text);

  PaneView View();
  // All cells of the visible pane with their colours, trailing blanks
  // included.
  std::vector<std::vector<PaneCell>> Cells();
  // A tmux format expanded for the pane, such as "#{window_width}".
  std::string Display(std::string_view format);

  // Looks at the pane every 50 ms until `ready` is true of it or `timeout`
  // has passed.
  struct Waited {
    bool met = false;
    PaneView view;  // the last one looked at
  };
  Waited WaitFor(const std::function<bool(const PaneView&)>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::string Tmux(std::vector<std::string> arguments);

  TempDir server_folder_;
  std::string socket_;
  int height_ = 0;
};

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_TMUX_SESSION_H_

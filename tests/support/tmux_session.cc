/*
 * Drives a private tmux server for terminal tests. RunCommand spawns a program with input from
 * /dev/null and collects its output, error text and exit status. TmuxSession runs every tmux call
 * through it on its own socket. Start opens a fixed-size detached session running a bare bash;
 * after it, keys are sent and the pane is captured either as trimmed text rows with the cursor
 * (View) or as coloured cells (Cells, via ParseColouredCapture). WaitFor polls View until a
 * condition holds or time runs out. Start must come first, because it sets the socket and height
 * the other calls use.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

// The process environment, which RunCommand copies without the tmux variables.
extern char** environ;

namespace kestrel::testing {
namespace {

// The shell's environment: nothing from the test's own, so that no start-up
// setting of the person running the tests changes what the pane shows.
std::vector<std::string> ShellCommand(const std::string& home) {
  // --norc and --noprofile keep bash from reading start-up files. PS1 puts kPrompt and a blank on
  // the first row; View trims the blank, so Start can match that row against kPrompt exactly.
  return {"env",
          "-i",
          "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
          "HOME=" + home,
          "HISTFILE=",  // no history written when the server ends the shell
          "TERM=screen",
          "PS1=" + std::string(TmuxSession::kPrompt) + " ",
          "bash",
          "--norc",
          "--noprofile"};
}

// Reads both pipes to their ends together, so that neither can fill up and
// stall the command.
void ReadBoth(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  char buffer[4096];
  while (open_count > 0) {
    // poll waits without a limit. An interrupted poll is retried, and any other error stops
    // reading with what has been gathered so far.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // Only one buffer is read from each ready pipe per round, so the other pipe is served in
      // between.
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        // End of file or a read error retires the slot: poll ignores negative descriptors, and the
        // loop ends once both are retired. RunCommand closes the descriptors.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

// Applies one SGR parameter list to the pen. Numbers are split on ';' or ':', and an empty one
// counts as 0, so "1;31" sets bold and foreground 31, and an empty list acts as a reset.
void ApplySgr(std::string_view parameters, PaneCell& pen) {
  std::vector<int> numbers;
  std::string number;
  for (char c : std::string(parameters) + ";") {
    if (c == ';' || c == ':') {
      numbers.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
      number.clear();
    } else {
      number.push_back(c);
    }
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      pen.foreground = 39;
      pen.background = 49;
      pen.attributes = 0;
    } else if (n >= 1 && n <= 9) {
      // Attribute n is bit n: 1 (bold) sets bit 1 and 4 (underline) sets bit 4.
      pen.attributes |= 1u << n;
    } else if (n == 22) {
      // 22 clears both bold and faint, bits 1 and 2.
      pen.attributes &= ~((1u << 1) | (1u << 2));
    } else if (n >= 23 && n <= 29) {
      // Codes 23 to 29 clear bit n - 20, so 24 clears bit 4. Code 25 clears bit 5 and also bit 6,
      // so it ends both kinds of blink.
      pen.attributes &= ~(1u << (n - 20));
      if (n == 25) pen.attributes &= ~(1u << 6);
    } else if ((n >= 30 && n <= 37) || n == 39 || (n >= 90 && n <= 97)) {
      pen.foreground = n;
    } else if ((n >= 40 && n <= 47) || n == 49 || (n >= 100 && n <= 107)) {
      pen.background = n;
    } else if (n == 38 || n == 48) {
      // For 38;5;n or 48;5;n the pen stores 1000 + n. The form 2;r;g;b is skipped and stored as
      // 2000, and a list too short for either form also gives 2000.
      int colour = 2000;
      if (i + 2 < numbers.size() && numbers[i + 1] == 5) {
        colour = 1000 + numbers[i + 2];
        i += 2;
      } else if (i + 4 < numbers.size() && numbers[i + 1] == 2) {
        i += 4;
      }
      (n == 38 ? pen.foreground : pen.background) = colour;
    }
  }
}

}  // namespace

CommandOutcome RunCommand(const std::vector<std::string>& arguments) {
  CommandOutcome outcome;
  std::vector<char*> argv;
  // The argv pointers borrow the strings in `arguments`, which outlive the spawn.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The test may itself run inside tmux; its commands must go to the private
  // server only.
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0) {
      envp.push_back(*e);
    }
  }
  envp.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps the pipe ends out of the child, except the copies that dup2 makes, which do
  // not have the flag.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Input comes from /dev/null, so a command that reads input gets end of file at once instead of
  // waiting.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The write ends were closed first, so the reads see end of file when the child exits. The child
  // is then reaped, retrying on EINTR.
  if (spawned == 0) {
    ReadBoth(out_pipe[0], err_pipe[0], outcome.output, outcome.errors);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    // posix_spawnp returns its error number instead of setting errno.
    outcome.errors = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
  }
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  return outcome;
}

// Splits captured text into rows of cells. Each cell holds one UTF-8 character and the pen in
// force when it appeared. A last row without a newline is still kept.
std::vector<std::vector<PaneCell>> ParseColouredCapture(std::string_view capture) {
  std::vector<std::vector<PaneCell>> rows;
  PaneCell pen;
  size_t i = 0;
  std::vector<PaneCell> row;
  while (i < capture.size()) {
    const unsigned char byte = static_cast<unsigned char>(capture[i]);
    if (byte == '\n') {
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) ++end;
      if (end < capture.size() && capture[end] == 'm') {
        ApplySgr(capture.substr(i + 2, end - i - 2), pen);
      }
      // If the sequence never ends, `end` is the capture size and i moves past it, which ends the
      // loop.
      i = end + 1;
    } else if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == ']') {
      // An operating system command: to the bell or the string terminator.
      size_t end = i + 2;
      while (end < capture.size() && capture[end] != '\a' &&
             !(capture[end] == 0x1b && end + 1 < capture.size() && capture[end + 1] == '\\')) {
        ++end;
      }
      // Skips one byte past a bell or two past ESC \; an unterminated command moves i past the
      // end.
      i = end + (end < capture.size() && capture[end] == '\a' ? 1 : 2);
    } else if (byte == 0x1b) {
      // Any other escape is taken to be two bytes long.
      i += 2;
    } else {
      PaneCell cell = pen;
      cell.glyph.assign(1, static_cast<char>(byte));
      ++i;
      // Continuation bytes (10xxxxxx) join their lead byte, so C3 A9 makes one cell.
      while (i < capture.size() && (static_cast<unsigned char>(capture[i]) & 0xc0) == 0x80) {
        cell.glyph.push_back(capture[i++]);
      }
      row.push_back(std::move(cell));
    }
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

std::string PaneView::Dump() const {
  std::ostringstream out;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Row numbers are padded to two places, so rows read " 3|..." and "12|...".
    out << (r < 10 ? " " : "") << r << "|" << rows[r] << "\n";
  }
  out << "cursor at row " << cursor_row << ", column " << cursor_column << "\n";
  return out.str();
}

int PaneView::FindRow(std::string_view text, int from) const {
  // A negative `from` starts at row 0. The text must equal the whole trimmed row; the result is -1
  // when no row matches.
  for (size_t r = static_cast<size_t>(std::max(from, 0)); r < rows.size(); ++r) {
    if (rows[r] == text) return static_cast<int>(r);
  }
  return -1;
}

TmuxSession::~TmuxSession() {
  // Only a started session has a socket. Killing the server also ends the shell it runs.
  if (!socket_.empty()) RunCommand({"tmux", "-S", socket_, "kill-server"});
}

bool TmuxSession::Installed() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry stands for the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string TmuxSession::Tmux(std::vector<std::string> arguments) {
  // -u forces UTF-8 and -S keeps every call on this session's socket. A nonzero exit throws, with
  // tmux's error text in the message.
  arguments.insert(arguments.begin(), {"tmux", "-u", "-S", socket_});
  const CommandOutcome outcome = RunCommand(arguments);
  if (outcome.exit_status != 0) {
    std::string command;
    for (const std::string& argument : arguments) command += argument + " ";
    throw std::runtime_error(command + "failed (" + std::to_string(outcome.exit_status) +
                             "): " + outcome.errors);
  }
  return outcome.output;
}

std::string TmuxSession::Start(const std::string& folder, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // Read when the server starts: a detached session of the size asked for,
  // and no status line taking one of its rows.
  const std::string config = server_folder_.PathOf("tmux.conf");
  // The configuration is read when the server starts; new-session below also passes -x and -y.
  server_folder_.Write("tmux.conf", "set -g default-size " + size + "\nset -g status off\n");
  socket_ = server_folder_.PathOf("tmux.sock");
  height_ = height;
  try {
    std::vector<std::string> start = {"-f", config, "new-session", "-d", "-c", folder};
    start.insert(start.end(), {"-x", std::to_string(width), "-y", std::to_string(height), "--"});
    for (std::string& word : ShellCommand(server_folder_.path())) start.push_back(word);
    // The size stays as made whatever client may attach later. (Set in the
    // configuration, before there is a session, it stops this tmux version's
    // server.)
    for (const char* word : {";", "set", "-g", "window-size", "manual"}) start.push_back(word);
    // The ';' makes the window-size setting part of the same tmux call, run after the session
    // exists.
    Tmux(start);

    const std::string made =
        Display("#{window_width}x#{window_height} #{pane_width}x#{pane_height}");
    // The window and the pane must both be the size asked for, e.g. "80x24 80x24". Every problem
    // is returned as text; an empty text means success.
    if (made != size + " " + size) return "the tmux window is " + made + ", not " + size;
    // The prompt on row 0 shows that the shell is running and that nothing was printed before it.
    const Waited first = WaitFor([](const PaneView& view) { return view.FindRow(kPrompt) == 0; });
    if (!first.met) return "the shell's prompt did not come:\n" + first.view.Dump();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

void TmuxSession::SendKeys(const std::vector<std::string>& key_names) {
  std::vector<std::string> arguments = {"send-keys"};
  arguments.insert(arguments.end(), key_names.begin(), key_names.end());
  Tmux(arguments);
}

void TmuxSession::Type(std::string_view text) {
  // -l sends the text literally, so a word like Enter is typed as letters; -- lets the text start
  // with a dash.
  Tmux({"send-keys", "-l", "--", std::string(text)});
}

void TmuxSession::TypeLine(std::string_view text) {
  Type(text);
  SendKeys({"Enter"});
}

PaneView TmuxSession::View() {
  // The rows and the cursor in one call, so that they belong together.
  const std::string output =
      Tmux({"capture-pane", "-p", ";", "display-message", "-p", "#{cursor_y} #{cursor_x}"});
  PaneView view;
  std::istringstream lines(output);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  if (all.empty()) throw std::runtime_error("tmux captured nothing");
  // The last line comes from display-message and gives the cursor; the lines before it are the
  // pane rows.
  std::istringstream(all.back()) >> view.cursor_row >> view.cursor_column;
  all.pop_back();
  // Cut or padded with empty rows, so `rows` always has height_ entries.
  all.resize(static_cast<size_t>(height_));
  for (std::string& row : all) row.erase(row.find_last_not_of(' ') + 1);
  view.rows = std::move(all);
  return view;
}

std::vector<std::vector<PaneCell>> TmuxSession::Cells() {
  // -e keeps the colour escapes and -N keeps trailing blanks, so the cells line up with the pane's
  // columns.
  return ParseColouredCapture(Tmux({"capture-pane", "-p", "-e", "-N"}));
}

std::string TmuxSession::Display(std::string_view format) {
  std::string text = Tmux({"display-message", "-p", std::string(format)});
  // Strips the one newline that display-message adds.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TmuxSession::Waited TmuxSession::WaitFor(const std::function<bool(const PaneView&)>& ready,
                                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Waited waited;
  for (;;) {
    waited.view = View();
    waited.met = ready(waited.view);
    // The condition is checked at least once, even with a zero timeout, and polled every 50 ms.
    // The last view is returned either way, so a caller can show it when the condition was not
    // met.
    if (waited.met || std::chrono::steady_clock::now() >= deadline) return waited;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace kestrel::testing

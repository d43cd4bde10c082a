/*
 * Runs outside tools as child processes and collects what they print, finds programs on PATH, and
 * splits tzxlist's listing into blocks. RunTool looks the tool up with FindOnPath and forks with
 * standard input from /dev/null. It reads standard output through a pipe until end of file, then,
 * once the child has exited, reads standard error back from a temporary file. ParseTzxlist fills
 * TzxBlock values, whose Field and HasLine search one block's trimmed lines.
 */
#include "support/fuse_tools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/test_support.h"

namespace kestrel::testing {
namespace {

// Passed to alarm in the child; the timer survives execv, and SIGALRM's default action ends the
// tool, which is then reported as killed by a signal.
constexpr unsigned kToolTimeLimitSeconds = 60;

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  // For "  a b \r", first is 2 and last is 4, giving "a b"; a line of blanks only returns ""
  // before last is used.
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

ToolRun RunTool(std::string_view tool, const std::vector<std::string>& arguments,
                std::string_view hint) {
  ToolRun run;
  const std::string program = FindOnPath(tool);
  if (program.empty()) {
    run.missing = true;
    run.error = std::string(tool) + " was not found on PATH: " + std::string(hint);
    return run;
  }

  // Standard output comes back through a pipe, standard error through an
  // unnamed temporary file, so that neither can fill up and block the tool.
  int out[2];
  // Both ends close on exec; the copy dup2 puts on descriptor 1 does not, so the tool keeps only
  // that end.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.error = "pipe failed: " + std::string(std::strerror(errno));
    return run;
  }
  std::FILE* err = std::tmpfile();
  if (err == nullptr) {
    ::close(out[0]);
    ::close(out[1]);
    run.error = "tmpfile failed: " + std::string(std::strerror(errno));
    return run;
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    // Status 126 marks a failure to set up descriptors, before the tool was started.
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(::fileno(err), 2) < 0) {
      ::_exit(126);
    }
    ::alarm(kToolTimeLimitSeconds);  // a tool that hangs is killed, not waited for
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    std::fclose(err);
    run.error = "fork failed: " + std::string(std::strerror(errno));
    return run;
  }
  // Reading to end of file before waiting keeps a tool with much output from blocking on a full
  // pipe.
  run.output = ReadAll(out[0]);
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::lseek(::fileno(err), 0, SEEK_SET);
  // The child's writes left the shared file offset at the end, so it is rewound before reading.
  run.errors = ReadAll(::fileno(err));
  std::fclose(err);

  if (WIFSIGNALED(status)) {
    run.error = program + " was killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) == 127) {
    run.error = program + " could not be started: " + std::string(hint);
  } else if (WEXITSTATUS(status) != 0) {
    run.error =
        program + " ended with status " + std::to_string(WEXITSTATUS(status)) + ": " + run.errors;
  }
  return run;
}

std::string TzxBlock::Field(std::string_view label) const {
  const std::string prefix = std::string(label) + ": ";
  for (const std::string& line : lines) {
    // Only the first matching line counts: with label "Length", the line "Length: 19" gives "19".
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  }
  return "";
}

bool TzxBlock::HasLine(std::string_view line) const {
  for (const std::string& own : lines) {
    if (own == line) return true;
  }
  return false;
}

std::vector<TzxBlock> ParseTzxlist(std::string_view output) {
  std::vector<TzxBlock> blocks;
  std::istringstream in{std::string(output)};
  std::string line;
  while (std::getline(in, line)) {
    const std::string trimmed = Trim(line);
    // Each block header opens a new empty block; lines before the first header are dropped.
    if (trimmed.starts_with("--= Block #")) {
      blocks.emplace_back();
    } else if (!blocks.empty() && !trimmed.empty() && (line[0] == ' ' || line[0] == '\t')) {
      // A block's own lines are indented; the listing's title and its
      // closing total are not.
      blocks.back().lines.push_back(trimmed);
    }
  }
  return blocks;
}

std::string FindOnPath(std::string_view tool) {
  const char* path = std::getenv("PATH");
  // An unset or empty PATH falls back to /usr/bin:/bin, and empty entries are skipped rather than
  // read as the current folder.
  std::istringstream folders(path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + std::string(tool);
    struct stat status;
    // Only a regular file the caller may execute counts, and the first folder in PATH order wins.
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

}  // namespace kestrel::testing

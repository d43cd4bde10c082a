/*
 * Runs the built program as a child process. The child, in ExecCli, enters the folder, takes
 * standard input from /dev/null, points standard output and error at the given descriptors, and
 * execs the binary. The parent waits through WaitCli and only then reads the captured files out of
 * a TempDir that lives until the call returns. RunCliOnTerminal instead drains standard error from
 * a pseudo-terminal while the child runs. ExpectRefusals and ExpectUsageErrors snapshot every file
 * under the folder once and compare each run's leftover tree with that snapshot.
 */
#include "support/cli_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <stdexcept>

#include "support/folder_tree.h"
#include "support/test_support.h"

namespace kestrel::testing {
namespace {

// In the child: the folder, the descriptors, then the program. Never returns.
[[noreturn]] void ExecCli(const std::string& folder, const std::vector<std::string>& args, int out,
                          int err) {
  const int in = ::open("/dev/null", O_RDONLY);
  ::alarm(120);  // a run that hangs is killed rather than holding the tests
  // A failed open or chdir ends the child with 127, the same status as a failed execv, so the
  // parent sees one exit code for both.
  if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  // argv[0] is the binary's path; the other pointers refer into `args`, which the child keeps
  // until execv replaces it.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(KESTREL_BINARY));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(KESTREL_BINARY, argv.data());
  ::_exit(127);
}

}  // namespace

int WaitCli(pid_t pid) {
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A run ended by a signal, such as the alarm set for a hung run, reports 128 plus that signal's
  // number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CliOutcome RunCli(const std::string& folder, const std::vector<std::string>& args) {
  TempDir io;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The output files are opened in the child after the fork; a failed open reaches ExecCli as a
    // negative descriptor and ends the child with 127.
    ExecCli(folder, args, ::open(io.PathOf("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
            ::open(io.PathOf("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  }
  CliOutcome outcome;
  // The files are read only after the child has ended, so they hold all it wrote.
  outcome.exit_status = WaitCli(pid);
  outcome.out = io.Read("out");
  outcome.err = io.Read("err");
  return outcome;
}

CliOutcome RunCliOnTerminal(const std::string& folder, const std::vector<std::string>& args) {
  TempDir io;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // Setup fails before any fork, so no child is left behind.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // Opened before the fork, so that the terminal has a reader's other end
  // from the start.
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ExecCli(folder, args, ::open(io.PathOf("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
            slave);
  }
  ::close(slave);
  // Read while it runs, so that a full terminal buffer cannot hold it; the
  // read ends with an error once the program's end closes the terminal.
  CliOutcome outcome;
  char buffer[4096];
  for (;;) {
    // An interrupted read is tried again; end of file or any other error ends the draining.
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.err.append(buffer, static_cast<size_t>(n));
  }
  ::close(master);
  // The wait follows the draining, since the child may block on a full terminal until the parent
  // reads.
  outcome.exit_status = WaitCli(pid);
  outcome.out = io.Read("out");
  return outcome;
}

pid_t StartCli(const std::string& folder, const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A single /dev/null descriptor serves as both standard output and standard error.
    const int null = ::open("/dev/null", O_WRONLY);
    ExecCli(folder, args, null, null);
  }
  return pid;
}

void ExpectRefusals(const std::string& folder, const std::vector<Refusal>& refusals) {
  // One snapshot for all runs: a run that changes any file also fails the comparison of every run
  // after it.
  const std::map<std::string, std::string> before = TreeFiles(folder);
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.err);
    const CliOutcome run = RunCli(folder, refusal.args);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, refusal.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(TreeFiles(folder), before);
  }
}

void ExpectUsageErrors(const std::string& folder,
                       const std::vector<std::vector<std::string>>& runs) {
  const std::map<std::string, std::string> before = TreeFiles(folder);
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.front());
    const CliOutcome run = RunCli(folder, args);
    EXPECT_EQ(run.exit_status, 2) << run.err;
    // rfind from position 0 returns 0 only when the text starts with "kestrel: ".
    EXPECT_EQ(run.err.rfind("kestrel: ", 0), 0u) << run.err;
    EXPECT_EQ(TreeFiles(folder), before);
  }
}

}  // namespace kestrel::testing

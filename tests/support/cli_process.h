// Runs of the built program's command line: its arguments, the folder it
// starts in, and what it wrote to standard output and standard error, kept
// apart, with its exit status.
#ifndef KESTREL_TESTS_SUPPORT_CLI_PROCESS_H_
#define KESTREL_TESTS_SUPPORT_CLI_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace kestrel::testing {

struct CliOutcome {
  int exit_status = -1;  // 128 + the signal's number when a signal ended it
  std::string out;
  std::string err;
};

// Runs `kestrel ARGS...` in `folder` with standard input from /dev/null.
CliOutcome RunCli(const std::string& folder, const std::vector<std::string>& args);

// The same with standard error on a terminal (a pseudo-terminal the test
// reads); standard output still goes to a file.
CliOutcome RunCliOnTerminal(const std::string& folder, const std::vector<std::string>& args);

// Starts `kestrel ARGS...` in `folder`, its output thrown away, and returns
// at once with its process number.
pid_t StartCli(const std::string& folder, const std::vector<std::string>& args);

// Waits for a started run; its exit status as RunCli gives it.
int WaitCli(pid_t pid);

// A run that must be refused, and the words it must say on standard error.
struct Refusal {
  std::vector<std::string> args;
  std::string err;
};

// Runs each refusal in `folder` and expects exit status 1, exactly its
// words on standard error, nothing on standard output and every file under
// the folder as it was before the first.
void ExpectRefusals(const std::string& folder, const std::vector<Refusal>& refusals);

// Runs each argument list in `folder` and expects a usage error: exit
// status 2, standard error starting "kestrel: ", and the folder as it was.
void ExpectUsageErrors(const std::string& folder,
                       const std::vector<std::vector<std::string>>& runs);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_CLI_PROCESS_H_

// The parts of the test support that start the built program or change
// what the system lets a user do: POSIX systems only.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/test_support.h"

namespace kestrel::testing {

ProcessOutcome RunKestrel(const std::string& folder, std::string_view input) {
  TempDir io;
  io.Write("input", input);
  // The child opens its two files, moves into the folder and replaces itself with the built
  // program; exit code 127 marks any step that failed before exec.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(io.PathOf("input").c_str(), O_RDONLY);
    const int out = ::open(io.PathOf("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::alarm(60);  // a program that hangs is killed rather than holding the tests
    if (in < 0 || out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(KESTREL_BINARY, KESTREL_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProcessOutcome outcome;
  // A killed child reports 128 plus its signal number, as a shell does, so the 60-second alarm
  // shows as 128 + 14 = 142.
  outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.output = io.Read("output");
  return outcome;
}

namespace {

// Reads the inode flags, sets or clears the immutable bit and writes the flags back. The comma
// expression writes only when the read succeeded, and the descriptor is closed before any throw.
void SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  int flags = 0;
  const bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                     ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  ::close(fd);
  if (!done) throw std::runtime_error("cannot change the immutable flag of " + path);
}

}  // namespace

LockedPath::LockedPath(std::string path) : path_(std::move(path)) {
  struct stat status;
  if (::stat(path_.c_str(), &status) != 0) throw std::runtime_error("no " + path_);
  // The permission bits are kept so that the destructor can restore them exactly.
  mode_ = status.st_mode & 07777;
  // Root ignores write permission, so only the immutable flag stops it. Other users are stopped by
  // clearing every write bit: 0644 becomes 0444.
  if (::geteuid() == 0) {
    SetImmutable(path_, true);
  } else {
    ::chmod(path_.c_str(), mode_ & ~0222u);
  }
}

LockedPath::~LockedPath() {
  if (::geteuid() == 0) {
    SetImmutable(path_, false);
  } else {
    ::chmod(path_.c_str(), mode_);
  }
}

// Reads until end of file or an error. An interrupted read is retried, while EAGAIN on a
// non-blocking descriptor ends the loop with what has arrived so far.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace kestrel::testing

#include "support/test_support.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/console.h"
#include "platform/directory.h"
#include "console/failure_stop.h"
#include "console/menu.h"

namespace kestrel::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kestrel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make files read-only; make everything removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + PathOf(name));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::Exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(PathOf(name), ignored));
}

std::vector<std::string> TempDir::List(std::string_view subfolder) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PathOf(subfolder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Key ScriptedKeyboard::ReadKey() {
  if (next_ >= keys_.size()) return Key{Key::Kind::kEnd, 0};
  const uint8_t byte = static_cast<uint8_t>(keys_[next_++]);
  if (byte == '\n') return Key{Key::Kind::kByte, 13};
  if (byte == 3) return Key{Key::Kind::kBreak, 0};
  if (byte == 27 && keys_.compare(next_, 2, "[D") == 0) {
    next_ += 2;
    return Key{Key::Kind::kLeft, 0};
  }
  return Key{Key::Kind::kByte, byte};
}

std::string RunOutcome::Row(int row) const {
  std::string text = screen->RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> RunOutcome::Rows() const {
  std::vector<std::string> rows;
  for (int r = 0; r < Screen::kHeight; ++r) rows.push_back(Row(r));
  return rows;
}

std::string ScreenText(const RunOutcome& outcome) {
  std::string text;
  for (const std::string& row : outcome.Rows()) text += row + "\n";
  return text;
}

RunOutcome RunInFolder(const std::string& folder, std::string keys) {
  RunOutcome outcome;
  outcome.screen = std::make_unique<Screen>();
  ScriptedKeyboard keyboard(std::move(keys));
  Console console(*outcome.screen, keyboard);
  try {
    Directory start = Directory::Open(folder);
    RunProgram(console, start);
  } catch (const ProgramEnd&) {
  } catch (const Failure& failure) {
    outcome.failure = failure;
    ShowFailureStop(*outcome.screen, failure);
  }
  return outcome;
}

ProcessOutcome RunKestrel(const std::string& folder, std::string_view input) {
  TempDir io;
  io.Write("input", input);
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
  outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.output = io.Read("output");
  return outcome;
}

namespace {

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
  mode_ = status.st_mode & 07777;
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

std::string Hex(std::string_view text) {
  std::string bytes;
  std::istringstream in{std::string(text)};
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
  return bytes;
}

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

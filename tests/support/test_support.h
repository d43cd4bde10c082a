// Shared test fixtures: a scratch folder, a scripted keyboard, a run of the
// program inside the test process, and a run of the built program.
#ifndef KESTREL_TESTS_SUPPORT_TEST_SUPPORT_H_
#define KESTREL_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "failure/failure.h"

namespace kestrel::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // The names in the folder (or a subfolder), sorted.
  std::vector<std::string> List(std::string_view subfolder = "") const;

 private:
  std::string path_;
};

// Keys typed from a text: "\n" is Enter, "\x03" Ctrl+Break, "\x1b[D" the Left
// arrow; other bytes are the keys they are. After the text the keyboard input
// ends.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(std::string keys) : keys_(std::move(keys)) {}
  Key ReadKey() override;

 private:
  std::string keys_;
  size_t next_ = 0;
};

// How a run of the program inside the test process ended.
struct RunOutcome {
  std::optional<Failure> failure;  // set when the failure stop ended it
  std::unique_ptr<Screen> screen;  // the screen as the user sees it at the end
  std::string Row(int row) const;  // a screen row, trailing blanks removed
  std::vector<std::string> Rows() const;
};

// The screen's rows, each ended by "\n": for failure messages, and for looking
// for a text anywhere on the screen.
std::string ScreenText(const RunOutcome& outcome);

// Runs the program in `folder` with the keys typed, to its end; a failure is
// shown on the screen as the failure stop shows it.
RunOutcome RunInFolder(const std::string& folder, std::string keys);

// Runs the built program with `input` as standard input and the folder as
// its working directory; gives the exit status and standard output.
struct ProcessOutcome {
  int exit_status = -1;
  std::string output;
};
ProcessOutcome RunKestrel(const std::string& folder, std::string_view input);

// Makes a file or folder refuse every change (a folder: new entries), even to
// root (immutable for root, read-only otherwise), for as long as the object
// lives.
class LockedPath {
 public:
  explicit LockedPath(std::string path);
  ~LockedPath();
  LockedPath(const LockedPath&) = delete;
  LockedPath& operator=(const LockedPath&) = delete;

 private:
  std::string path_;
  unsigned mode_ = 0;
};

// The bytes of a hexadecimal text such as "13 00 FF".
std::string Hex(std::string_view text);

// The bytes read from `fd` until it gives no more: to its end, or, when it
// does not wait for input, until nothing more is there.
std::string ReadAll(int fd);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_TEST_SUPPORT_H_

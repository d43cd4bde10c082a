// The one shape of what the command line's steps give back: nothing when the
// step went well, or what went wrong in plain words, for a message that names
// the file it concerns ("games.mdr: no such file").
#ifndef KESTREL_CLI_PROBLEM_H_
#define KESTREL_CLI_PROBLEM_H_

#include <optional>
#include <string>
#include <utility>

namespace kestrel {

class [[nodiscard]] Problem {
 public:
  // The step went well.
  static Problem None() { return Problem(); }

  Problem() = default;
  // What went wrong: "no such file", "cannot write the folder out/games (...)".
  explicit Problem(std::string words) : words_(std::move(words)) {}

  // True when something went wrong.
  explicit operator bool() const { return words_.has_value(); }
  // What went wrong; only when something did.
  const std::string& words() const { return *words_; }

 private:
  std::optional<std::string> words_;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_PROBLEM_H_

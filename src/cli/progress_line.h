// The one-line progress display of a batch on standard error, when standard
// error is a terminal: "converting 412/1000 games.mdr", redrawn in place at
// most a few times a second and cleared before any other message.
#ifndef KESTREL_CLI_PROGRESS_LINE_H_
#define KESTREL_CLI_PROGRESS_LINE_H_

#include <chrono>
#include <string>
#include <string_view>

#include "platform/standard_streams.h"

namespace kestrel {

class ProgressLine {
 public:
  // Shows nothing unless `stream` is a terminal.
  ProgressLine(StandardStream stream, std::string verb, int total);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` cartridges of the total have ended, the last of them `name`.
  void Update(int done, std::string_view name);
  // Removes the line, so that a message can take its place.
  void Clear();

 private:
  StandardStream stream_;
  bool shown_on_terminal_;
  std::string verb_;
  int total_;
  int columns_ = 80;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_PROGRESS_LINE_H_

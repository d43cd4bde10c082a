// What a batch prints: each cartridge's text on standard output and its
// messages on standard error, in the order the cartridges were given, the
// progress line between them on a terminal, and the closing summary.
#ifndef KESTREL_CLI_BATCH_OUTPUT_H_
#define KESTREL_CLI_BATCH_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/progress_line.h"
#include "cli/run_tally.h"

namespace kestrel {

// A cartridge's part of the run, made on a worker thread.
struct CartridgeOutcome {
  RunTally tally;
  std::string output;    // for standard output
  std::string messages;  // for standard error, each line ended
};

// A failed cartridge: "games.mdr: no such file".
CartridgeOutcome FailedCartridge(const std::string& image, const std::string& words);

class BatchOutput {
 public:
  // `verb` names the work in the progress line: "converting".
  BatchOutput(std::string verb, const std::vector<std::string>& images);

  // Hooks for RunBatch that keep the progress line.
  BatchHooks Hooks(const std::atomic<int>* stop);
  void Out(std::string_view text);
  void Err(std::string_view text);
  // Takes the outcome's counts and prints its messages (its output is the
  // command's to print).
  void Take(const CartridgeOutcome& outcome);
  // Prints the summary line; returns the exit status.
  int Finish(SummaryKind kind);
  void ClearProgress() { progress_.Clear(); }
  RunTally& tally() { return tally_; }

 private:
  const std::vector<std::string>& images_;
  ProgressLine progress_;
  RunTally tally_;
  bool stdout_is_terminal_;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_BATCH_OUTPUT_H_

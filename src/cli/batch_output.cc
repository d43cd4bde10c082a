/*
 * Prints a batch's results while keeping a progress line on standard error out of their way.
 * Before text goes out, the progress line is cleared, and standard output is flushed before
 * standard error is written so the two streams keep their order. Counts gathered by Take feed the
 * summary that Finish prints and turns into the exit status.
 */
#include "cli/batch_output.h"

#include <cstdio>

#include "platform/standard_streams.h"

namespace kestrel {

// Counts the cartridge as both read and failed, so it still appears in the summary totals.
CartridgeOutcome FailedCartridge(const std::string& image, const std::string& words) {
  CartridgeOutcome outcome;
  outcome.tally.cartridges = 1;
  outcome.tally.failed = 1;
  outcome.messages = image + ": " + words + "\n";
  return outcome;
}

BatchOutput::BatchOutput(std::string verb, const std::vector<std::string>& images)
    : images_(images),
      progress_(StandardStream::kError, std::move(verb), static_cast<int>(images.size())),
      stdout_is_terminal_(IsTerminal(StandardStream::kOutput)) {}

BatchHooks BatchOutput::Hooks(const std::atomic<int>* stop) {
  BatchHooks hooks;
  hooks.stop = stop;
  hooks.progress = [this](int done, int last) {
    // Standard output reaches a terminal before the line is drawn below it.
    if (stdout_is_terminal_) std::fflush(stdout);
    // `last` indexes images_, which is held only by reference, so the vector must outlive every
    // use of these hooks.
    progress_.Update(done, images_[static_cast<size_t>(last)]);
  };
  return hooks;
}

void BatchOutput::Out(std::string_view text) {
  if (text.empty()) return;
  // The progress line is cleared only when standard output is a terminal, where this text would
  // otherwise land on it.
  if (stdout_is_terminal_) progress_.Clear();
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void BatchOutput::Err(std::string_view text) {
  if (text.empty()) return;
  progress_.Clear();
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void BatchOutput::Take(const CartridgeOutcome& outcome) {
  tally_ += outcome.tally;
  Err(outcome.messages);
}

int BatchOutput::Finish(SummaryKind kind) {
  progress_.Clear();
  std::fflush(stdout);
  Err(SummaryLine(tally_, kind) + "\n");
  // Standard output that could not be written (a full disk, a closed pipe)
  // makes the run unsound too.
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return tally_.Sound() && written ? 0 : 1;
}

}  // namespace kestrel

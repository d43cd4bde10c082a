/*
 * Registers the "check" subcommand. Each image is checked on a batch worker, and its counts go to
 * the run tally. Results are then either printed as text reports in image order or, with --json,
 * kept until all are in and printed as one document carrying the summary counts. Failed images
 * still take part: in text mode only their message shows, and in JSON they appear with their
 * error.
 */
#include "cli/check_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cartridge/cartridge_check.h"
#include "cartridge/cartridge_image.h"
#include "cli/batch_output.h"
#include "cli/batch_runner.h"
#include "cli/check_report.h"
#include "cli/command_options.h"
#include "cli/image_file.h"

namespace kestrel {
namespace {

struct CheckOptions : BatchOptions {
  bool json = false;  // one JSON document rather than the text report
};

// The cartridge half carries counts and messages in both modes; the checked half is printed only
// with --json.
struct CheckOutcome {
  CartridgeOutcome cartridge;
  CheckedImage checked;  // with --json
};

CheckOutcome Check(const std::string& image, bool json) noexcept {
  CheckOutcome outcome;
  ImageOrigin origin;
  const Problem problem = WorkOnCartridgeImage(
      image,
      [&](const CartridgeImage& cartridge) {
        const CartridgeCheck check = CheckCartridge(cartridge);
        RunTally& tally = outcome.cartridge.tally;
        tally.cartridges = 1;
        tally.files = static_cast<int>(check.files.size());
        tally.damaged_sectors = check.DamagedSectors();
        tally.incomplete_files = check.IncompleteFiles();
        // Only the mode in use keeps its result: the check itself for JSON, the rendered text
        // otherwise.
        if (json) {
          outcome.checked.check = check;
        } else {
          outcome.cartridge.output = CheckReportText(image, check);
        }
        outcome.cartridge.messages = NoticeLines(image, origin);
        return Problem::None();
      },
      &origin);
  // Set even on failure, so the JSON document can still name the image next to its error.
  outcome.checked.image = image;
  if (problem) {
    outcome.cartridge = FailedCartridge(image, problem.words());
    // checked.check stays empty, which CheckDocumentJson takes as the sign to print the error
    // instead of a report.
    outcome.checked.problem = problem;
  }
  return outcome;
}

int RunCheck(const CheckOptions& options) {
  BatchOutput output("checking", options.images);
  std::vector<CheckedImage> checked;
  bool any_shown = false;
  RunBatch<CheckOutcome>(
      static_cast<int>(options.images.size()), options.jobs,
      [&](int index) { return Check(options.images[static_cast<size_t>(index)], options.json); },
      [&](int, CheckOutcome& outcome) {
        output.Take(outcome.cartridge);
        if (options.json) {
          checked.push_back(std::move(outcome.checked));
        } else if (!outcome.cartridge.output.empty()) {
          // Reports are parted by an empty line.
          output.Out(std::string(any_shown ? "\n" : "") + outcome.cartridge.output);
          any_shown = true;
        }
      },
      output.Hooks(nullptr));
  // Printed after RunBatch returns, so output.tally() already holds the counts of every delivered
  // cartridge.
  if (options.json) output.Out(CheckDocumentJson(checked, output.tally()));
  return output.Finish(SummaryKind::kCheck);
}

}  // namespace

Subcommand AddCheckCommand(CLI::App& app) {
  const auto options = std::make_shared<CheckOptions>();
  CLI::App* command = app.add_subcommand(
      "check", "Report each cartridge's integrity: sectors, checksums, files and their records");
  command->add_flag("--json", options->json, "Print the reports as one JSON document");
  AddBatchOptions(*command, *options);
  return {command, [options] { return RunCheck(*options); }};
}

}  // namespace kestrel

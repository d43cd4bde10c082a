#include "cli/check_command.h"

#include <nlohmann/json.hpp>

#include "cartridge/cartridge_check.h"
#include "cartridge/cartridge_image.h"
#include "cli/batch_output.h"
#include "cli/batch_runner.h"
#include "cli/check_report.h"
#include "cli/image_file.h"

namespace kestrel {
namespace {

struct CheckOutcome {
  CartridgeOutcome cartridge;
  nlohmann::json report;  // with --json
};

CheckOutcome Check(const std::string& image, bool json) noexcept {
  CheckOutcome outcome;
  const std::string problem = WorkOnCartridgeImage(image, [&](const CartridgeImage& cartridge) {
    const CartridgeCheck check = CheckCartridge(cartridge);
    RunTally& tally = outcome.cartridge.tally;
    tally.cartridges = 1;
    tally.files = static_cast<int>(check.files.size());
    tally.damaged_sectors = check.DamagedSectors();
    tally.incomplete_files = check.IncompleteFiles();
    if (json) {
      outcome.report = CheckReportJson(image, check);
    } else {
      outcome.cartridge.output = CheckReportText(image, check);
    }
    return std::string();
  });
  if (!problem.empty()) {
    outcome.cartridge = FailedCartridge(image, problem);
    if (json) outcome.report = {{"image", image}, {"error", problem}};
  }
  return outcome;
}

}  // namespace

int RunCheck(const CheckOptions& options) {
  BatchOutput output("checking", options.images);
  nlohmann::json reports = nlohmann::json::array();
  bool any_shown = false;
  RunBatch<CheckOutcome>(
      static_cast<int>(options.images.size()), options.jobs,
      [&](int index) { return Check(options.images[static_cast<size_t>(index)], options.json); },
      [&](int, CheckOutcome& outcome) {
        output.Take(outcome.cartridge);
        if (options.json) {
          reports.push_back(std::move(outcome.report));
        } else if (!outcome.cartridge.output.empty()) {
          // Reports are parted by an empty line.
          output.Out(std::string(any_shown ? "\n" : "") + outcome.cartridge.output);
          any_shown = true;
        }
      },
      output.Hooks(nullptr));
  if (options.json) {
    const RunTally& tally = output.tally();
    const nlohmann::json document = {
        {"cartridges", std::move(reports)},
        {"summary",
         {{"cartridges", tally.cartridges},
          {"failed", tally.failed},
          {"files", tally.files},
          {"damaged_sectors", tally.damaged_sectors},
          {"incomplete_files", tally.incomplete_files}}},
    };
    // Names of files that are not UTF-8 are shown with U+FFFD in place of
    // the bytes that are not.
    output.Out(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  }
  return output.Finish(SummaryKind::kCheck);
}

}  // namespace kestrel

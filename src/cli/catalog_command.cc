/*
 * Registers the "catalog" subcommand. Each image is scanned in catalogue mode on a batch worker,
 * and its catalogue text and notices are gathered in memory. The calling thread then prints them
 * in the order the images were given. With more than one image, each catalogue is headed by its
 * image's name.
 */
#include "cli/catalog_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cartridge/cartridge_image.h"
#include "cartridge/scan_cartridge.h"
#include "cli/batch_output.h"
#include "cli/batch_runner.h"
#include "cli/command_options.h"
#include "cli/image_file.h"
#include "cli/memory_outputs.h"
#include "cli/notice_reporter.h"

namespace kestrel {
namespace {

// The catalogue of the interactive choice 1, its lines ended by line feeds.
CartridgeOutcome Catalogue(const std::string& image) noexcept {
  CartridgeOutcome outcome;
  ImageOrigin origin;
  // `origin` is handed to WorkOnCartridgeImage by address and is read inside the callback by
  // NoticeLines.
  const Problem problem = WorkOnCartridgeImage(
      image,
      [&](const CartridgeImage& cartridge) {
        MemoryOutputs outputs("\n");
        NoticeReporter reporter(image);
        // A header cut short fails the whole cartridge, dropping its partial catalogue and the
        // reporter's counts.
        if (ScanCartridge(cartridge, RunMode::kCatalogue, outputs, reporter) ==
            ScanEnd::kHeaderCutShort) {
          return Problem(kHeaderCutShortWords);
        }
        outcome.tally = reporter.tally();
        outcome.tally.cartridges = 1;
        outcome.output = outputs.catalogue().TakeText();
        outcome.messages = NoticeLines(image, origin);
        return Problem::None();
      },
      &origin);
  // On any problem the gathered outcome is thrown away and replaced by a one-line failure.
  return problem ? FailedCartridge(image, problem.words()) : std::move(outcome);
}

int RunCatalogue(const BatchOptions& options) {
  BatchOutput output("cataloguing", options.images);
  const bool several = options.images.size() > 1;
  bool any_shown = false;
  RunBatch<CartridgeOutcome>(
      static_cast<int>(options.images.size()), options.jobs,
      [&](int index) { return Catalogue(options.images[static_cast<size_t>(index)]); },
      [&](int index, CartridgeOutcome& outcome) {
        output.Take(outcome);
        // A failed cartridge shows only its message, with no heading, and leaves any_shown alone,
        // so no empty line is spent on it.
        if (outcome.tally.failed != 0) return;
        // Several catalogues are headed by their image's name and parted by
        // an empty line.
        if (several) {
          output.Out(std::string(any_shown ? "\n" : "") + "==> " +
                     options.images[static_cast<size_t>(index)] + " <==\n");
        }
        output.Out(outcome.output);
        any_shown = true;
      },
      output.Hooks(nullptr));
  return output.Finish(SummaryKind::kCatalogue);
}

}  // namespace

Subcommand AddCatalogCommand(CLI::App& app) {
  const auto options = std::make_shared<BatchOptions>();
  CLI::App* command =
      app.add_subcommand("catalog", "Print each cartridge's catalogue (as catalog.txt)");
  AddBatchOptions(*command, *options);
  return {command, [options] { return RunCatalogue(*options); }};
}

}  // namespace kestrel

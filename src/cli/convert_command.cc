/*
 * Runs "convert": each cartridge image is scanned in memory as a conversion, its folder's contents
 * are assembled, and the folder is written whole under the output parent. Conversion is built once
 * before the batch, working out each image's folder name and which images would share a folder
 * with an earlier one. RunBatch calls its const Convert for each index, up to the jobs count at
 * once, and hands each outcome to BatchOutput. An interrupt keeps abandoned cartridges out of the
 * report and ends the run through EndByInterrupt.
 */
#include "cli/convert_command.h"

#include <CLI/CLI.hpp>
#include <map>
#include <memory>

#include "cartridge/cartridge_image.h"
#include "cartridge/scan_cartridge.h"
#include "cartridge/sector.h"
#include "cli/batch_output.h"
#include "cli/batch_runner.h"
#include "cli/command_options.h"
#include "cli/folder_contents.h"
#include "cli/image_file.h"
#include "cli/memory_outputs.h"
#include "cli/notice_reporter.h"
#include "cli/output_folder.h"
#include "cli/path_name.h"
#include "cli/plain_words.h"
#include "cli/safe_file_name.h"
#include "platform/interrupt.h"

namespace kestrel {
namespace {

struct ConvertOptions : BatchOptions {
  bool strip_syntax = false;        // as the interactive choice 3, not 2
  std::string output_folder = ".";  // where each cartridge's folder is made
  FolderExtras extras;              // --view, --border, --tzx
};

// Told when --view finds nothing to show on a cartridge; its folder is
// written all the same.
constexpr char kNothingToViewWords[] = "nothing to view: no program or screen among its files";

// Holds only what is fixed before the batch starts, so Convert reads shared state without changing
// it.
class Conversion {
 public:
  Conversion(const ConvertOptions& options, const OutputParent& parent)
      : options_(options),
        parent_(parent),
        mode_(options.strip_syntax ? RunMode::kConvertStripped : RunMode::kConvert) {
    // Two images of one name would write one folder: the later ones are
    // refused rather than racing for it.
    std::map<std::string, int> first_of_folder;
    // For images x/games.mdr and y/games.mdr whose folder names match, same_folder_as_ becomes
    // {-1, 0}: -1 marks the first image of a folder, and any other value is that first image's
    // index.
    for (size_t i = 0; i < options.images.size(); ++i) {
      folders_.push_back(FolderNameFor(options.images[i]));
      const auto [first, added] = first_of_folder.emplace(folders_.back(), static_cast<int>(i));
      same_folder_as_.push_back(added ? -1 : first->second);
    }
  }

  CartridgeOutcome Convert(int index) const noexcept {
    const std::string& image = options_.images[static_cast<size_t>(index)];
    const std::string& folder = folders_[static_cast<size_t>(index)];
    // Refused before its image is read, so the first image alone writes the shared folder.
    if (const int first = same_folder_as_[static_cast<size_t>(index)]; first >= 0) {
      return FailedCartridge(image, "its folder " + parent_.Shown(folder) + " is also that of " +
                                        options_.images[static_cast<size_t>(first)] +
                                        "; not converted");
    }
    CartridgeOutcome outcome;
    // Passed to WorkOnCartridgeImage and read by NoticeLines inside the callback.
    ImageOrigin origin;
    const Problem problem = WorkOnCartridgeImage(
        image,
        [&](const CartridgeImage& cartridge) {
          // Every output of the scan is held in memory, so nothing reaches the disk until the
          // folder is written whole.
          MemoryOutputs outputs("\r\n");
          NoticeReporter reporter(image);
          if (ScanCartridge(cartridge, mode_, outputs, reporter) == ScanEnd::kHeaderCutShort) {
            return Problem(kHeaderCutShortWords);
          }
          outcome.tally = reporter.tally();
          // Set to 1 so that adding up the outcomes counts the cartridges converted.
          outcome.tally.cartridges = 1;
          outcome.messages = NoticeLines(image, origin) + reporter.messages();
          // The image's last path part and the cartridge's name bytes become the TZX archive
          // texts.
          const FolderContents contents(
              outputs, options_.extras,
              {LastPathPart(image),
               cartridge.BytesAt(sector::kCartridgeName, sector::kNameLength)});
          if (contents.problem()) return contents.problem();
          if (options_.extras.view && contents.screens() == 0 && contents.programs() == 0) {
            outcome.messages += image + ": " + kNothingToViewWords + "\n";
          }
          // Given the interrupt signal so that the write can stop on an interrupt.
          return parent_.WriteWhole(folder, contents.files(), index, InterruptSignal());
        },
        &origin);
    // Any problem replaces the outcome with a failed cartridge, dropping the tally and messages
    // gathered so far.
    return problem ? FailedCartridge(image, problem.words()) : std::move(outcome);
  }

 private:
  const ConvertOptions& options_;
  const OutputParent& parent_;
  RunMode mode_;
  std::vector<std::string> folders_;
  std::vector<int> same_folder_as_;
};

int RunConvert(const ConvertOptions& options) {
  const SummaryKind kind =
      options.strip_syntax ? SummaryKind::kConvertStripped : SummaryKind::kConvert;
  BatchOutput output("converting", options.images);
  const OutputParent parent(options.output_folder);
  // A parent folder that cannot be used fails every image unconverted: with 3 images, the tally
  // shows 3 cartridges and 3 failed.
  if (parent.problem()) {
    output.Err("kestrel: " + parent.problem().words() + "\n");
    output.tally().cartridges = static_cast<int>(options.images.size());
    output.tally().failed = output.tally().cartridges;
    return output.Finish(kind);
  }
  parent.RemoveStaleTemporaries();

  const Conversion conversion(options, parent);
  // Installed before the batch, so that a signal during it sets InterruptSignal, which the writes
  // and the batch hooks read.
  CatchInterrupts();
  RunBatch<CartridgeOutcome>(
      static_cast<int>(options.images.size()), options.jobs,
      [&](int index) { return conversion.Convert(index); },
      [&](int, CartridgeOutcome& outcome) {
        // A cartridge abandoned for a signal is not reported: the run ends.
        if (InterruptSignal().load() == 0) output.Take(outcome);
      },
      output.Hooks(&InterruptSignal()));
  // Progress is cleared before EndByInterrupt, so the progress line is not left on the terminal.
  if (InterruptSignal().load() != 0) {
    output.ClearProgress();
    EndByInterrupt();
  }
  return output.Finish(kind);
}

}  // namespace

// The options live in a shared_ptr so that CLI11 can fill them during parsing and the run closure
// can still reach them after this returns.
Subcommand AddConvertCommand(CLI::App& app) {
  const auto options = std::make_shared<ConvertOptions>();
  CLI::App* command =
      app.add_subcommand("convert",
                         "Write a folder per cartridge: catalog.txt, tape.tap, and for each file "
                         "\"NN name.bin\" and \"NN name.tap\" (with --tzx tape.tzx and "
                         "\"NN name.tzx\", with --view \"NN name.png\" for screens and "
                         "\"NN name.bas\" for programs)");
  command->add_flag("--strip-syntax", options->strip_syntax,
                    "Remove the Interface 1 forms of LOAD, SAVE, MERGE and VERIFY from "
                    "programs (the interactive choice 3)");
  CLI::Option* view =
      command->add_flag("--view", options->extras.view,
                        "Also draw each screen (6912 bytes of CODE) as \"NN name.png\", 256 x 192, "
                        "and list each program as \"NN name.bas\", as zmakebas reads it");
  // needs(view) makes --border without --view a usage error.
  command
      ->add_flag("--border", options->extras.border,
                 "Draw screens with a white border, 320 x 240 (with --view)")
      ->needs(view);
  command->add_flag("--tzx", options->extras.tzx,
                    "Also write the tapes as TZX: tape.tzx and \"NN name.tzx\" for each file");
  command
      ->add_option("-o,--output", options->output_folder,
                   "Folder in which the cartridges' folders are made (default: the current one)")
      ->type_name("DIR");
  AddBatchOptions(*command, *options);
  return {command, [options] { return RunConvert(*options); }};
}

}  // namespace kestrel

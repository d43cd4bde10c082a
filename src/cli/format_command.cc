/*
 * Builds the "format" subcommand and runs it. CLI11 parses the options into a FormatOptions shared
 * with the returned callback, so RunFormat sees them only once parsing is done. RunFormat checks
 * the label, then the sector count, then whether the path may be written, and only then builds and
 * writes the blank image. Any refusal returns 1 before anything is written; success prints the
 * sector count on standard output.
 */
#include "cli/format_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>

#include "cartridge/cartridge_edit.h"
#include "cli/image_edit.h"
#include "cli/pack_command.h"
#include "platform/path_file.h"

namespace kestrel {
namespace {

struct FormatOptions {
  std::string image;
  std::optional<std::string> label;  // none: DefaultLabel
  int sectors = kMaxFormatSectors;
  bool force = false;  // an existing file is replaced
};

void Tell(const std::string& name, const std::string& words) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), words.c_str());
}

int RunFormat(const FormatOptions& options) {
  // With no --label the label is derived from the image's path, and a derived label is checked
  // just as a given one is.
  const std::string label = options.label ? *options.label : DefaultLabel(options.image);
  if (const std::string problem = CartridgeLabelProblem(label); !problem.empty()) {
    Tell(options.image, problem);
    return 1;
  }
  // Both bounds are inclusive: kMinFormatSectors and kMaxFormatSectors themselves are accepted.
  if (options.sectors < kMinFormatSectors || options.sectors > kMaxFormatSectors) {
    Tell(options.image, std::to_string(options.sectors) + " sectors: a cartridge has " +
                            std::to_string(kMinFormatSectors) + " to " +
                            std::to_string(kMaxFormatSectors));
    return 1;
  }
  // The path is looked at before the image is built, so a folder, or an existing file without
  // --force, is refused with nothing written.
  if (!NewImageMayBeWritten(options.image, LookAtPath(options.image), options.force)) return 1;
  const int status =
      WriteNewImage(options.image, FormattedCartridge(label, options.sectors), options.force);
  if (status != 0) return status;
  std::printf("%s: formatted, %d sectors\n", options.image.c_str(), options.sectors);
  // A failed flush turns success into status 1, since the message may not have reached standard
  // output.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

Subcommand AddFormatCommand(CLI::App& app) {
  // The options sit behind a shared_ptr so they outlive this function: CLI11 fills them at parse
  // time and the callback reads them when the command runs.
  const auto options = std::make_shared<FormatOptions>();
  CLI::App* command = app.add_subcommand("format", "Make a new blank cartridge image");
  command
      ->add_option("--label", options->label,
                   "The cartridge's name, at most 10 characters (default: the image's name "
                   "without .mdr, cut to 10)")
      ->type_name("LABEL");
  command->add_option("--sectors", options->sectors, "Sectors, 10-254 (default 254)")
      ->type_name("N");
  command->add_flag("--force", options->force, "Replace an existing file");
  command->footer(
      "Sectors are numbered from the count down to 1, each free, with the write-protect byte 0. "
      "Exit status: 0 when the image was written, 1 when it was refused or failed (nothing is "
      "written then), 2 for a usage error.");
  command->add_option("CART.mdr", options->image, "The cartridge image to make")
      ->required()
      ->type_name("");
  return {command, [options] { return RunFormat(*options); }};
}

}  // namespace kestrel

/*
 * Defines the "pack" subcommand. CLI11 fills a shared PackOptions, and the callback returned by
 * AddPackCommand later runs RunPack on it. RunPack settles the output path and label defaults,
 * checks that the output may be written before reading any tape, packs the tapes, writes the
 * image, then prints a summary line, the lines of work done and the warnings.
 */
#include "cli/pack_command.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "cartridge/cartridge_edit.h"
#include "cartridge/cartridge_image.h"
#include "cartridge/pack_cartridge.h"
#include "cli/image_edit.h"
#include "cli/path_name.h"
#include "cli/problem.h"
#include "cli/tape_files.h"
#include "platform/path_file.h"
#include "words/plural.h"

namespace kestrel {
namespace {

struct PackOptions {
  std::vector<std::string> tapes;    // the tape images, in the order given
  std::string output;                // the cartridge image; empty: DefaultCartridgePath
  std::optional<std::string> label;  // the cartridge's name; none: DefaultLabel
  bool force = false;                // an existing output is replaced
  bool microdrive = false;           // loaders rewritten to load from microdrive 1
};

// Only `text` is lowered, so `ending` must be given in lower case: "GAMES.TAP" matches ".tap". The
// cast keeps negative chars away from tolower.
bool EndsWithNoCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    if (std::tolower(static_cast<uint8_t>(tail[i])) != ending[i]) return false;
  }
  return true;
}

// Packs the tapes; returns the exit status.
int RunPack(const PackOptions& options) {
  // The tape list is required by the parser, so `front()` has a tape to read.
  const std::string output =
      options.output.empty() ? DefaultCartridgePath(options.tapes.front()) : options.output;
  const std::string label = options.label ? *options.label : DefaultLabel(output);

  // The output is looked at first, so that nothing is read for a pack that
  // cannot be written.
  const PathEntry existing = LookAtPath(output);
  if (!NewImageMayBeWritten(output, existing, options.force)) return 1;
  const std::optional<std::vector<PackTape>> tapes = ReadTapes(options.tapes, output, existing);
  if (!tapes) return 1;

  const PackResult packed = PackTapes(*tapes, label, options.microdrive);
  if (!packed.ok()) {
    std::fprintf(stderr, "%s\n", packed.problem.c_str());
    return 1;
  }
  if (const int status = WriteNewImage(output, packed.image, options.force); status != 0) {
    return status;
  }
  // Example: "games.mdr: 3 files in 40 of N sectors", where N is kSectorCount.
  std::printf("%s: %s in %d of %d sectors\n", output.c_str(),
              Plural(packed.file_count, "file", "files").c_str(), packed.sector_count,
              static_cast<int>(kSectorCount));
  for (const std::string& line : packed.done) std::printf("  %s\n", line.c_str());
  for (const std::string& warning : packed.warnings) {
    std::fprintf(stderr, "%s\n", warning.c_str());
  }
  // A failed flush of standard output ends with status 1, even though the image was written.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// A check of an option's value, told to CLI11 as it takes one: "" for a
// value that passes.
CLI::Validator ValueCheck(Problem (*check)(const std::string&), std::string name) {
  // CLI11 takes an empty string as a pass and any other text as the error message; `name` becomes
  // the validator's name.
  return CLI::Validator(
      [check](const std::string& value) {
        const Problem problem = check(value);
        return problem ? problem.words() : std::string();
      },
      "", std::move(name));
}

Problem NamedImage(const std::string& path) {
  return path.empty() ? Problem("the image needs a name") : Problem::None();
}

Problem LabelThatFits(const std::string& label) {
  const std::string problem = CartridgeLabelProblem(label);
  return problem.empty() ? Problem::None() : Problem(problem);
}

}  // namespace

std::string DefaultCartridgePath(std::string_view first_tape) {
  std::string_view stem = LastPathPart(first_tape);
  // "tapes/Games.TAP" gives "Games.mdr" in the current folder; a name that is only ".tap", ".", or
  // "..", or an empty one, gives "cartridge.mdr".
  if (EndsWithNoCase(stem, ".tap")) stem.remove_suffix(4);
  if (stem.empty() || stem == "." || stem == "..") stem = "cartridge";
  return std::string(stem) + ".mdr";
}

std::string DefaultLabel(std::string_view image_path) {
  std::string_view label = LastPathPart(image_path);
  if (EndsWithNoCase(label, ".mdr")) label.remove_suffix(4);
  // Cut to sector::kNameLength characters, 10 by the option's help text, so "galaxy_attack.mdr"
  // gives "galaxy_att".
  return std::string(label.substr(0, sector::kNameLength));
}

Subcommand AddPackCommand(CLI::App& app) {
  // Shared so that the options outlive this function: parsing writes into them, and the returned
  // callback reads them afterwards.
  const auto options = std::make_shared<PackOptions>();
  CLI::App* command = app.add_subcommand(
      "pack", "Pack the files of tape images (.tap) onto a new cartridge image, in tape order");
  command
      ->add_option("-o,--output", options->output,
                   "The cartridge image to write (default: the first tape's name with .mdr, "
                   "in the current folder)")
      ->type_name("CART.mdr")
      ->check(ValueCheck(NamedImage, "non-empty"));
  command
      ->add_option("--label", options->label,
                   "The cartridge's name, at most 10 characters (default: the image's name "
                   "without .mdr, cut to 10)")
      ->type_name("NAME")
      ->check(ValueCheck(LabelThatFits, "at most 10 characters"));
  command->add_flag("--microdrive", options->microdrive,
                    "Rewrite every BASIC loader's tape loads to load from microdrive 1, give "
                    "repeated names names of their own, and tell what cannot load from a "
                    "microdrive");
  command->add_flag("--force", options->force,
                    "Replace an existing image (written aside, then renamed into place)");
  command->footer(
      "Each header block with the data block after it becomes one file, named by the header. "
      "Exit status: 0 when the image was written, 1 when a tape was refused or the image "
      "could not be written (nothing is written then), 2 for a usage error.");
  command->add_option("TAPE.tap", options->tapes, "Tape images, in the order to pack their files")
      ->required()
      ->type_name("");
  // The command and the callback that runs it; the callback's result is the exit status.
  return {command, [options] { return RunPack(*options); }};
}

}  // namespace kestrel

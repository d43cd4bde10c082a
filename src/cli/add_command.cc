/*
 * Registers the "add" subcommand: the tapes named on the command line are read, their files are
 * gathered into one set for the cartridge, and the image is edited by adding that set. The
 * finishing message counts the files. The options live in a shared object that CLI11 fills while
 * parsing and the run closure reads later, so it outlives this function.
 */
#include "cli/add_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cartridge/cartridge_edit.h"
#include "cli/image_edit.h"
#include "cli/tape_files.h"
#include "words/plural.h"

namespace kestrel {
namespace {

struct AddOptions {
  ImageEditOptions edit;
  std::vector<std::string> tapes;
};

// Returns 1 when the tapes cannot be read, or when their files cannot be gathered; the second case
// is told on standard error under the image's name. Otherwise the exit status is EditImage's.
int RunAdd(const AddOptions& options) {
  const std::optional<std::vector<PackTape>> tapes =
      ReadTapes(options.tapes, options.edit.image, LookAtPath(options.edit.image));
  if (!tapes) return 1;
  const TapeCartridgeFiles read = CartridgeFilesFromTapes(*tapes);
  if (!read.ok()) {
    std::fprintf(stderr, "%s: %s\n", options.edit.image.c_str(), read.problem.c_str());
    return 1;
  }
  return EditImage(
      options.edit, [&](std::string_view image) { return AddFiles(image, read.files); },
      Plural(static_cast<int>(read.files.size()), "file", "files") + " added");
}

}  // namespace

Subcommand AddAddCommand(CLI::App& app) {
  const auto options = std::make_shared<AddOptions>();
  CLI::App* command = app.add_subcommand(
      "add", "Add every file of tape images (.tap) to a cartridge image, in its free sectors");
  DescribeImageEdit(*command, options->edit,
                    "Each file is written as pack writes it, into sectors the check calls free; no "
                    "other sector changes.");
  command->add_option("TAPE.tap", options->tapes, "Tape images, in the order to add their files")
      ->required()
      ->type_name("");
  return {command, [options] { return RunAdd(*options); }};
}

}  // namespace kestrel

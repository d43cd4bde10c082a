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
  command->add_flag("--backup", options->edit.backup, "Keep the old image as CART.mdr.bak");
  command->add_flag("--force", options->edit.force, "Change a write-protected image");
  command->footer(
      "Each file is written as pack writes it, into sectors the check calls free; no other "
      "sector changes. Exit status: 0 when the image was written, 1 when a tape or a file was "
      "refused or the writing failed (the image is unchanged then), 2 for a usage error.");
  command->add_option("CART.mdr", options->edit.image, "The cartridge image")
      ->required()
      ->type_name("");
  command->add_option("TAPE.tap", options->tapes, "Tape images, in the order to add their files")
      ->required()
      ->type_name("");
  return {command, [options] { return RunAdd(*options); }};
}

}  // namespace kestrel

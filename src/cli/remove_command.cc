#include "cli/remove_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "cartridge/cartridge_edit.h"
#include "cli/image_edit.h"
#include "cli/typed_file_name.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

struct RemoveOptions {
  ImageEditOptions edit;
  std::vector<std::string> names;  // as typed
};

int RunRemove(const RemoveOptions& options) {
  std::vector<std::string> names;
  std::string done = "removed";
  for (const std::string& typed : options.names) {
    const std::optional<std::string> name = TypedFileName(options.edit.image, typed);
    if (!name) return 1;
    done += (names.empty() ? " " : ", ") + QuotedName(*name);
    names.push_back(*name);
  }
  return EditImage(
      options.edit, [&](std::string_view image) { return RemoveFiles(image, names); }, done);
}

}  // namespace

Subcommand AddRemoveCommand(CLI::App& app) {
  const auto options = std::make_shared<RemoveOptions>();
  CLI::App* command = app.add_subcommand(
      "remove", "Erase files from a cartridge image, as the Interface 1's ERASE does");
  command->add_flag("--backup", options->edit.backup, "Keep the old image as CART.mdr.bak");
  command->add_flag("--force", options->edit.force, "Change a write-protected image");
  command->footer(
      "Names are typed as the catalogue shows them, bare or in double quotes, with \\\\ for a "
      "backslash and \\xHH for any other byte. Each sector of the files becomes free: its "
      "record flags and length 0, its descriptor checksum made to hold; nothing else changes. "
      "Exit status: 0 when the image was written, 1 when a name is not on the cartridge or "
      "the change failed (the image is unchanged then), 2 for a usage error.");
  command->add_option("CART.mdr", options->edit.image, "The cartridge image")
      ->required()
      ->type_name("");
  command->add_option("NAME", options->names, "The files to erase")->required()->type_name("");
  return {command, [options] { return RunRemove(*options); }};
}

}  // namespace kestrel

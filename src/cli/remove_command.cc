/*
 * Registers remove. Each typed name is first turned into its Spectrum bytes, and the run is
 * refused at the first name that cannot be. Only then does EditImage apply RemoveFiles to the
 * image, with a done message that lists the quoted names.
 */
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
  // The message grows as removed "a", "b": a blank before the first name, then a comma and a blank
  // before each later one.
  for (const std::string& typed : options.names) {
    const std::optional<std::string> name = TypedFileName(options.edit.image, typed);
    // Returning here, before EditImage, leaves the image untouched when any name is bad.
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
  DescribeImageEdit(
      *command, options->edit,
      "Names are typed as the catalogue shows them, bare or in double quotes, with \\\\ for a "
      "backslash and \\xHH for any other byte. Each sector of the files becomes free: its record "
      "flags and length 0, its descriptor checksum made to hold; nothing else changes.");
  command->add_option("NAME", options->names, "The files to erase")->required()->type_name("");
  return {command, [options] { return RunRemove(*options); }};
}

}  // namespace kestrel

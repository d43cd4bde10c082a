/*
 * Registers rename. The old name is parsed as typed and the new name is checked as one a file may
 * take, both before the image is touched. EditImage then applies RenameFile and reports the change
 * with both names quoted.
 */
#include "cli/rename_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "cartridge/cartridge_edit.h"
#include "cli/image_edit.h"
#include "cli/typed_file_name.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

struct RenameOptions {
  ImageEditOptions edit;
  std::string old_name;  // as typed
  std::string new_name;
};

int RunRename(const RenameOptions& options) {
  const std::optional<std::string> old_name = TypedFileName(options.edit.image, options.old_name);
  if (!old_name) return 1;
  const std::optional<std::string> new_name =
      TypedNewFileName(options.edit.image, options.new_name);
  // Both names are settled before any edit, so a bad new name leaves the image as it was.
  if (!new_name) return 1;
  return EditImage(
      options.edit, [&](std::string_view image) { return RenameFile(image, *old_name, *new_name); },
      "renamed " + QuotedName(*old_name) + " to " + QuotedName(*new_name));
}

}  // namespace

Subcommand AddRenameCommand(CLI::App& app) {
  const auto options = std::make_shared<RenameOptions>();
  CLI::App* command = app.add_subcommand("rename", "Give a file on a cartridge image a new name");
  DescribeImageEdit(*command, options->edit,
                    "Names are typed as the catalogue shows them, bare or in double quotes, with "
                    "\\\\ for a backslash and \\xHH for any other byte. Only the name and the "
                    "descriptor checksum of each of the file's sectors change.");
  // OLD and NEW are positional and required, so CLI11 reports a missing one as a usage error
  // before RunRename is ever called.
  command->add_option("OLD", options->old_name, "The file's name")->required()->type_name("");
  command->add_option("NEW", options->new_name, "Its new name, at most 10 characters")
      ->required()
      ->type_name("");
  return {command, [options] { return RunRename(*options); }};
}

}  // namespace kestrel

/*
 * Registers "label": the common edit options and a LABEL word are parsed into shared options, and
 * running hands EditImage a callback that relabels the image's bytes.
 */
#include "cli/label_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cartridge/cartridge_edit.h"
#include "cli/image_edit.h"

namespace kestrel {
namespace {

struct LabelOptions {
  ImageEditOptions edit;
  std::string label;
};

}  // namespace

Subcommand AddLabelCommand(CLI::App& app) {
  const auto options = std::make_shared<LabelOptions>();
  CLI::App* command =
      app.add_subcommand("label", "Give a cartridge image a new name, in every sector's header");
  DescribeImageEdit(*command, options->edit,
                    "Only the name and its header checksum change in each sector.");
  command->add_option("LABEL", options->label, "The new name, at most 10 characters")
      ->required()
      ->type_name("");
  // The inner lambda takes `options` by reference; it is called within EditImage while the outer
  // lambda still holds the shared_ptr. The done words read, for example, `named "GAMES"`.
  return {command, [options] {
            return EditImage(
                options->edit,
                [&](std::string_view image) { return RelabelCartridge(image, options->label); },
                "named \"" + options->label + "\"");
          }};
}

}  // namespace kestrel

#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/catalog_command.h"
#include "cli/check_command.h"
#include "cli/convert_command.h"
#include "cli/pack_command.h"

namespace kestrel {
namespace {

constexpr int kUsageError = 2;
constexpr int kMostJobs = 1024;

constexpr char kUsage[] =
    "usage: kestrel                      the interactive program\n"
    "       kestrel convert [--strip-syntax] [-o DIR] [-j N] CART.mdr...\n"
    "       kestrel catalog [-j N] CART.mdr...\n"
    "       kestrel check [--json] [-j N] CART.mdr...\n"
    "       kestrel pack [-o CART.mdr] [--label NAME] [--force] TAPE.tap...\n"
    "       kestrel --help | --version\n";

// The options every batch command takes: -j and the images.
void AddBatchOptions(CLI::App& command, BatchOptions& options) {
  options.jobs = DefaultJobs();
  command
      .add_option("-j,--jobs", options.jobs,
                  "Cartridges worked on at once (default: the number of cores, " +
                      std::to_string(options.jobs) + ")")
      ->check(CLI::Range(1, kMostJobs))
      ->type_name("N");
  command.add_option("CART.mdr", options.images, "Cartridge images, in the order to report them")
      ->required()
      ->type_name("");
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app(
      "KESTREL reads ZX Microdrive cartridge images (.mdr): it writes their catalogues, "
      "extracts their files and turns each into ZX Spectrum tape images (.tap).\n"
      "Started without arguments it is the interactive program.",
      "kestrel");
  app.set_version_flag("--version", std::string("kestrel ") + KESTREL_VERSION,
                       "Print the version and exit");
  app.require_subcommand(1);
  // A word starting with "/" is a path, never an option: built for Windows,
  // CLI11 would take "/carts/games.mdr" for an option and drop it, and "/o"
  // for -o. Each subcommand is told the same below.
  app.allow_windows_style_options(false);
  app.footer(
      "Exit status: 0 when every cartridge was sound, 1 when any failed or held an "
      "incomplete file, a file without a tape or (check) damage, 2 for a usage error.\n"
      "See kestrel(1) for the output layout.");

  ConvertOptions convert;
  CLI::App* convert_command =
      app.add_subcommand("convert",
                         "Write a folder per cartridge: catalog.txt, tape.tap, and for each file "
                         "\"NN name.bin\" and \"NN name.tap\"");
  convert_command->add_flag("--strip-syntax", convert.strip_syntax,
                            "Remove the Interface 1 forms of LOAD, SAVE, MERGE and VERIFY from "
                            "programs (the interactive choice 3)");
  convert_command
      ->add_option("-o,--output", convert.output_folder,
                   "Folder in which the cartridges' folders are made (default: the current one)")
      ->type_name("DIR");
  AddBatchOptions(*convert_command, convert);

  BatchOptions catalogue;
  CLI::App* catalog_command =
      app.add_subcommand("catalog", "Print each cartridge's catalogue (as catalog.txt)");
  AddBatchOptions(*catalog_command, catalogue);

  CheckOptions check;
  CLI::App* check_command = app.add_subcommand(
      "check", "Report each cartridge's integrity: sectors, checksums, files and their records");
  check_command->add_flag("--json", check.json, "Print the reports as one JSON document");
  AddBatchOptions(*check_command, check);

  PackOptions pack;
  CLI::App* pack_command = AddPackCommand(app, pack);
  for (CLI::App* command : {convert_command, catalog_command, check_command, pack_command}) {
    command->allow_windows_style_options(false);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    // An unknown word where the command belongs is named as such rather
    // than as a missing command.
    const std::vector<std::string> rest = app.remaining();
    const std::string what = app.get_subcommands().empty() && !rest.empty()
                                 ? "not a command or option: " + rest.front()
                                 : error.what();
    std::fprintf(stderr, "kestrel: %s\n%sRun 'kestrel --help' for more.\n", what.c_str(), kUsage);
    return kUsageError;
  }

  if (convert_command->parsed()) return RunConvert(convert);
  if (catalog_command->parsed()) return RunCatalogue(catalogue);
  if (pack_command->parsed()) return RunPack(pack);
  return RunCheck(check);
}

}  // namespace kestrel

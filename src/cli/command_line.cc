#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/add_command.h"
#include "cli/autostart_command.h"
#include "cli/catalog_command.h"
#include "cli/check_command.h"
#include "cli/convert_command.h"
#include "cli/extract_command.h"
#include "cli/format_command.h"
#include "cli/label_command.h"
#include "cli/list_command.h"
#include "cli/merge_command.h"
#include "cli/pack_command.h"
#include "cli/raw_command.h"
#include "cli/remove_command.h"
#include "cli/rename_command.h"
#include "cli/subcommand.h"

namespace kestrel {
namespace {

constexpr int kUsageError = 2;

constexpr char kUsage[] =
    "usage: kestrel                      the interactive program\n"
    "       kestrel convert [--strip-syntax] [--view [--border]] [--tzx] [-o DIR] [-j N] "
    "CART.mdr...\n"
    "       kestrel catalog [-j N] CART.mdr...\n"
    "       kestrel check [--json] [-j N] CART.mdr...\n"
    "       kestrel pack [--microdrive] [-o CART.mdr] [--label NAME] [--force] TAPE.tap...\n"
    "       kestrel add CART.mdr TAPE.tap... [--backup] [--force]\n"
    "       kestrel extract CART.mdr [NAME...] [-o DIR] [--force]\n"
    "       kestrel list CART.mdr [NAME...]\n"
    "       kestrel remove CART.mdr NAME... [--backup] [--force]\n"
    "       kestrel rename CART.mdr OLD NEW [--backup] [--force]\n"
    "       kestrel label CART.mdr LABEL [--backup] [--force]\n"
    "       kestrel autostart CART.mdr PROGRAM (LINE | none) [--backup] [--force]\n"
    "       kestrel format CART.mdr [--label LABEL] [--sectors N] [--force]\n"
    "       kestrel merge DUMP.mdr... -o BEST.mdr [--json] [--force]\n"
    "       kestrel raw IMAGE -o OUT [--force]\n"
    "       kestrel --help | --version\n";

// The program's own words, flags and footer, before any subcommand.
void DescribeProgram(CLI::App& app) {
  app.set_version_flag("--version", std::string("kestrel ") + KESTREL_VERSION,
                       "Print the version and exit");
  app.require_subcommand(1);
  // A word starting with "/" is a path, never an option: built for Windows,
  // CLI11 would take "/carts/games.mdr" for an option and drop it, and "/o"
  // for -o. Each subcommand is told the same.
  app.allow_windows_style_options(false);
  app.footer(
      "Exit status: 0 when every cartridge was sound, 1 when any failed or held an "
      "incomplete file, a file without a tape or (check) damage, 2 for a usage error.\n"
      "See kestrel(1) for the output layout.");
}

// Parses the arguments; gives the exit status when the run ends here: after
// --help or --version, or with a usage error told on standard error.
std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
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
  return std::nullopt;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app(
      "KESTREL reads ZX Microdrive cartridge images (.mdr, and raw .rmd): it writes their "
      "catalogues, extracts their files and turns each into ZX Spectrum tape images (.tap, "
      ".tzx); it checks, edits, packs and merges cartridges, lists their BASIC programs and "
      "draws their screens.\n"
      "Started without arguments it is the interactive program.",
      "kestrel");
  DescribeProgram(app);
  const std::vector<Subcommand> commands = {
      AddConvertCommand(app),   AddCatalogCommand(app), AddCheckCommand(app),
      AddPackCommand(app),      AddAddCommand(app),     AddExtractCommand(app),
      AddRemoveCommand(app),    AddRenameCommand(app),  AddLabelCommand(app),
      AddAutostartCommand(app), AddFormatCommand(app),  AddListCommand(app),
      AddMergeCommand(app),     AddRawCommand(app)};
  for (const Subcommand& command : commands) command.parser->allow_windows_style_options(false);

  if (const std::optional<int> ended = Parse(app, argc, argv)) return *ended;
  for (const Subcommand& command : commands) {
    if (command.parser->parsed()) return command.run();
  }
  return kUsageError;  // require_subcommand(1) leaves none unparsed
}

}  // namespace kestrel

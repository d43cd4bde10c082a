/*
 * Registers "list" and runs it. The typed names are parsed first, then the cartridge is scanned
 * with ChosenFiles inside the image callback. There every named file must be a program, or the
 * whole run is refused before anything is printed. Afterwards each chosen program is printed as a
 * '#' heading and its listing, while other files are named on standard error and skipped.
 */
#include "cli/list_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bytes/little_endian.h"
#include "cartridge/cartridge_image.h"
#include "cartridge/scan_cartridge.h"
#include "cli/check_report.h"
#include "cli/chosen_files.h"
#include "cli/image_file.h"
#include "cli/problem.h"
#include "cli/typed_file_name.h"
#include "syntax/basic_listing.h"
#include "tape/file_header.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

struct ListOptions {
  std::string image;
  std::vector<std::string> names;  // as typed; none: every program
};

void Tell(const std::string& image, const std::string& words) {
  std::fprintf(stderr, "%s: %s\n", image.c_str(), words.c_str());
}

// The first extracted byte is the header's type byte; an empty file is never a program.
bool IsProgram(const ChosenFile& file) {
  return !file.extracted.empty() && file.extracted[0] == file_header::kProgram;
}

std::string KindOf(const ChosenFile& file) {
  return file.extracted.empty() ? "an empty file"
                                : FileKind(static_cast<uint8_t>(file.extracted[0]));
}

// The "#" lines that head a program's listing: `# games.mdr: "run" (file 1,
// autostart line 10)`, then the catalogue's lines on what became of it.
std::string Heading(const std::string& image, const ChosenFile& file) {
  std::string heading =
      "# " + image + ": " + QuotedName(file.name) + " (file " + std::to_string(file.index);
  if (file.extracted.size() >= file_header::kSize) {
    const int autostart = little_endian::ReadWord(file.extracted, file_header::kAutostartLine);
    if (autostart < file_header::kNoAutostart) {
      heading += ", autostart line " + std::to_string(autostart);
    }
  }
  heading += ")\n";
  // Each line of the notes becomes its own '#' line under the heading.
  for (size_t start = 0; start < file.notes.size();) {
    const size_t end = file.notes.find('\n', start);
    heading += "#" + file.notes.substr(start, end - start) + "\n";
    start = end + 1;
  }
  for (const int later : file.later_copies) {
    heading += "#  file " + std::to_string(later) + " of the same name was left\n";
  }
  return heading;
}

int RunList(const ListOptions& options) {
  const std::optional<std::vector<std::string>> names =
      TypedFileNames(options.image, options.names);
  // Nothing is told here when the names are refused; the status is simply 1.
  if (!names) return 1;
  ChosenFiles chosen(*names);
  const Problem problem =
      WorkOnCartridgeImage(options.image, [&](const CartridgeImage& cartridge) -> Problem {
        if (Problem scanned = chosen.Scan(cartridge)) return scanned;
        // Every name is checked before any output, so a single non-program among them refuses the
        // whole run and nothing is listed.
        for (const std::string& name : *names) {
          const ChosenFile& file = *chosen.Find(name);
          if (!IsProgram(file)) {
            return Problem(QuotedName(name) + " is not a program (" + KindOf(file) + ")");
          }
        }
        return Problem::None();
      });
  if (problem) {
    Tell(options.image, problem.words());
    return 1;
  }

  // `listed` both puts a blank line between listings and records whether any program was printed.
  bool listed = false;
  for (const ChosenFile& file : chosen.files()) {
    if (!IsProgram(file)) {
      Tell(options.image, QuotedName(file.name) + " (file " + std::to_string(file.index) +
                              ") is not a program (" + KindOf(file) + "): not listed");
      continue;
    }
    const std::string text = std::string(listed ? "\n" : "") + Heading(options.image, file) +
                             ListProgramFile(file.extracted).text;
    std::fwrite(text.data(), 1, text.size(), stdout);
    listed = true;
  }
  // A cartridge without programs is told on standard error, yet the status stays 0, as the help
  // states.
  if (!listed) Tell(options.image, "no program on the cartridge");
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

Subcommand AddListCommand(CLI::App& app) {
  const auto options = std::make_shared<ListOptions>();
  CLI::App* command = app.add_subcommand(
      "list", "List the BASIC programs of a cartridge image as text zmakebas reads back");
  command->footer(
      "Each program is headed by a '#' line naming it; lines starting with '#' also tell what "
      "zmakebas would not read back as stored. Other files are named on standard error and "
      "skipped. NAME is the file's name as the catalogue shows it, bare or in double quotes, "
      "with \\\\ and \\xHH for bytes. Exit status: 0 when every program asked for was listed "
      "(or the cartridge holds none), 1 when refused or failed (a name not on the cartridge or "
      "not a program's), 2 for a usage error.");
  command->add_option("CART.mdr", options->image, "The cartridge image")->required()->type_name("");
  command->add_option("NAME", options->names, "The programs to list (default: every program)")
      ->type_name("");
  return {command, [options] { return RunList(*options); }};
}

}  // namespace kestrel

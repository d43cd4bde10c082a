#include "cli/extract_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/scan_cartridge.h"
#include "cli/chosen_files.h"
#include "cli/image_file.h"
#include "cli/output_folder.h"
#include "cli/path_name.h"
#include "cli/plain_words.h"
#include "cli/problem.h"
#include "cli/safe_file_name.h"
#include "cli/typed_file_name.h"
#include "platform/path_file.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

struct ExtractOptions {
  std::string image;
  std::vector<std::string> names;   // as typed; none: every file
  std::string output_folder = ".";  // where the files are written
  bool force = false;               // existing files are replaced
};

// One file written: its bytes and where they go.
struct Output {
  std::string path;
  std::string_view bytes;
};

// A chosen file and the files it is written as: the tape first, when it has
// one, then its bytes.
struct Extraction {
  const ChosenFile* file;
  std::vector<Output> outputs;
};

void Tell(const std::string& image, const std::string& words) {
  std::fprintf(stderr, "%s: %s\n", image.c_str(), words.c_str());
}

// The letters of a file name as file systems that ignore letter case see it.
std::string CaseFolded(std::string name) {
  for (char& byte : name) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return name;
}

// What each chosen file is written as. Two files that would be written under
// one name, letter case aside, are refused: the second would take the first's
// place on some systems, and the run is to write the same on every one.
Problem PlanExtractions(const std::vector<ChosenFile>& files, const std::string& folder,
                        std::vector<Extraction>& plan) {
  std::map<std::string, const ChosenFile*> by_name;
  for (const ChosenFile& file : files) {
    const std::string stem = StandaloneFileName(file.name);
    const auto [first, added] = by_name.emplace(CaseFolded(stem), &file);
    if (!added) {
      return Problem(QuotedName(first->second->name) + " and " + QuotedName(file.name) +
                     " would be written under one file name: " + stem + ".bin");
    }
    Extraction& extraction = plan.emplace_back(Extraction{&file, {}});
    if (file.tape) extraction.outputs.push_back({PathInFolder(folder, stem + ".tap"), *file.tape});
    extraction.outputs.push_back({PathInFolder(folder, stem + ".bin"), file.extracted});
  }
  return Problem::None();
}

// Refuses an output where a folder is, or any file unless it is to be
// replaced.
Problem FindTakenPlace(const std::vector<Extraction>& plan, bool replace) {
  for (const Extraction& extraction : plan) {
    for (const Output& output : extraction.outputs) {
      const PathEntry entry = LookAtPath(output.path);
      if (entry.target_exists && entry.target_is_folder) {
        return Problem(output.path + " is a folder");
      }
      if (entry.exists && !replace) {
        return Problem(output.path + " already exists (--force replaces it)");
      }
    }
  }
  return Problem::None();
}

// `games.mdr: "run" as run.tap and run.bin`, with the file's notes under it.
void Report(const std::string& image, const Extraction& extraction) {
  std::string line = image + ": " + QuotedName(extraction.file->name) + " as ";
  for (size_t i = 0; i < extraction.outputs.size(); ++i) {
    line += (i == 0 ? "" : " and ") + extraction.outputs[i].path;
  }
  line += "\n" + extraction.file->notes;
  for (const int later : extraction.file->later_copies) {
    line += "  file " + std::to_string(later) + " of the same name was left\n";
  }
  std::fputs(line.c_str(), stdout);
}

int RunExtract(const ExtractOptions& options) {
  const std::optional<std::vector<std::string>> names =
      TypedFileNames(options.image, options.names);
  if (!names) return 1;
  ChosenFiles chosen(*names);
  std::vector<Extraction> plan;
  const Problem problem =
      WorkOnCartridgeImage(options.image, [&](const CartridgeImage& cartridge) -> Problem {
        if (Problem scanned = chosen.Scan(cartridge)) return scanned;
        if (Problem clash = PlanExtractions(chosen.files(), options.output_folder, plan)) {
          return clash;
        }
        return FindTakenPlace(plan, options.force);
      });
  if (problem) {
    Tell(options.image, problem.words());
    return 1;
  }

  // Made, when missing, only once nothing stands in the way.
  const OutputParent folder(options.output_folder);
  if (folder.problem()) {
    Tell(options.image, folder.problem().words());
    return 1;
  }
  for (const Extraction& extraction : plan) {
    for (const Output& output : extraction.outputs) {
      const int err = WriteFileInPlace(output.path, output.bytes, options.force, AsideName::kFixed);
      if (err == EEXIST) {
        Tell(options.image, output.path + " already exists (--force replaces it)");
        return 1;
      }
      if (err != 0) {
        Tell(options.image, "cannot write " + output.path + " (" + ErrnoWords(err) + ")");
        return 1;
      }
    }
    Report(options.image, extraction);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

Subcommand AddExtractCommand(CLI::App& app) {
  const auto options = std::make_shared<ExtractOptions>();
  CLI::App* command = app.add_subcommand(
      "extract", "Write files of a cartridge image as NAME.tap and NAME.bin, as convert does");
  command
      ->add_option("-o,--output", options->output_folder,
                   "Folder the files are written in (default: the current one)")
      ->type_name("DIR");
  command->add_flag("--force", options->force, "Replace existing files");
  command->footer(
      "NAME is the file's name as the catalogue shows it, bare or in double quotes, with \\\\ "
      "and \\xHH for bytes. Exit status: 0 when every file asked for was written (an "
      "incomplete one too, as far as it exists), 1 when refused or failed (nothing is written "
      "when refused), 2 for a usage error.");
  command->add_option("CART.mdr", options->image, "The cartridge image")->required()->type_name("");
  command->add_option("NAME", options->names, "The files to write (default: every file)")
      ->type_name("");
  return {command, [options] { return RunExtract(*options); }};
}

}  // namespace kestrel

/*
 * Registers "merge": it reads several dumps of one cartridge, merges them with MergeDumps, writes
 * the result as a new image and prints a text or JSON report. RunMerge first checks that the
 * output is none of the dumps and may be written, then reads every dump, then merges. A refusal at
 * any of these steps gives 1 with nothing written. Unresolved sectors still let the image be
 * written, but the exit status is 1.
 */
#include "cli/merge_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "cartridge/merge_dumps.h"
#include "cli/image_edit.h"
#include "cli/image_file.h"
#include "cli/merge_report.h"
#include "cli/problem.h"
#include "platform/path_file.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

struct MergeOptions {
  std::vector<std::string> dumps;  // in the order given: the first lays out the image
  std::string output;
  bool json = false;   // the report as JSON
  bool force = false;  // an existing output is replaced
};

void Tell(std::string_view name, std::string_view words) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(words.size()), words.data());
}

// True when the output is none of the dumps, whatever path names it; a dump
// is never written, not even with --force.
bool OutputIsNoDump(const MergeOptions& options, const PathEntry& output) {
  // An output whose target does not exist cannot be any dump. Otherwise targets are compared, so
  // two different paths to the same file are caught.
  if (!output.target_exists) return true;
  for (const std::string& dump : options.dumps) {
    const PathEntry entry = LookAtPath(dump);
    if (entry.target_exists && entry.target == output.target) {
      Tell(options.output, "is " + dump + ", one of the dumps being merged");
      return false;
    }
  }
  return true;
}

// Every dump's bytes, or none with what kept one from being read told.
std::optional<std::vector<std::string>> ReadDumps(const std::vector<std::string>& paths) {
  std::vector<std::string> dumps;
  dumps.reserve(paths.size());
  for (const std::string& path : paths) {
    // Each dump goes through WorkOnCartridgeImage, so raw dumps arrive as sectors and their
    // notices reach standard error. The first dump that fails stops the reading.
    const Problem problem = WorkOnCartridgeImage(path, [&](const CartridgeImage& image) {
      dumps.emplace_back(image.BytesAt(0, image.length()));
      return Problem::None();
    });
    if (problem) {
      Tell(path, problem.words());
      return std::nullopt;
    }
  }
  return dumps;
}

void TellRefusal(const MergeOptions& options, const MergedDumps& merged) {
  if (merged.refusal == MergeRefusal::kOtherCartridge) {
    // other_dump indexes the dumps in the order given: 2 names the third dump.
    Tell(options.dumps[static_cast<size_t>(merged.other_dump)],
         "a dump of another cartridge (the other dumps are of " +
             QuotedName(merged.cartridge_name) + "); nothing written");
  } else {
    Tell(options.output, "not written: no sector header of any dump holds its checksum");
  }
}

int RunMerge(const MergeOptions& options) {
  // The output is looked at first, so that nothing is read for a merge that
  // cannot be written.
  const PathEntry existing = LookAtPath(options.output);
  if (!OutputIsNoDump(options, existing)) return 1;
  if (!NewImageMayBeWritten(options.output, existing, options.force)) return 1;
  const std::optional<std::vector<std::string>> dumps = ReadDumps(options.dumps);
  if (!dumps) return 1;

  // The views point into `dumps`, which lives until RunMerge returns.
  const MergedDumps merged =
      MergeDumps(std::vector<std::string_view>(dumps->begin(), dumps->end()));
  if (merged.refused()) {
    TellRefusal(options, merged);
    return 1;
  }
  if (const int status = WriteNewImage(options.output, merged.image, options.force); status != 0) {
    return status;
  }
  const std::string report = options.json ? MergeReportJson(options.output, options.dumps, merged)
                                          : MergeReportText(options.output, options.dumps, merged);
  std::fputs(report.c_str(), stdout);
  // A failed flush gives 1 even though the image is already written.
  if (std::fflush(stdout) != 0) return 1;
  // Unresolved sectors give 1 although the image was written.
  return merged.unresolved.empty() ? 0 : 1;
}

}  // namespace

Subcommand AddMergeCommand(CLI::App& app) {
  const auto options = std::make_shared<MergeOptions>();
  CLI::App* command = app.add_subcommand(
      "merge", "Merge several dumps of one damaged cartridge into the best image they hold");
  command->add_option("-o,--output", options->output, "The merged image to write")
      ->required()
      ->type_name("BEST.mdr")
      ->check(CLI::Validator(
          [](const std::string& path) {
            // An empty name is refused at parse time, as a usage error.
            return path.empty() ? std::string("the image needs a name") : std::string();
          },
          "", "non-empty"));
  command->add_flag("--json", options->json, "Print the report as one JSON document");
  command->add_flag("--force", options->force,
                    "Replace an existing image (never one of the dumps)");
  command->footer(
      "Sectors are matched by the numbers in their headers; a sound copy wins, the version "
      "most dumps hold where sound copies differ. The image follows the first dump's order "
      "and keeps its write-protect byte. Exit status: 0 when every sector of the image is "
      "sound, 1 when one is unresolved (the image is written all the same) or the merge was "
      "refused (nothing is written then), 2 for a usage error.");
  // The order given matters: the first dump lays out the image and keeps its write-protect byte.
  command->add_option("DUMP.mdr", options->dumps, "Dumps of the cartridge, the best first")
      ->required()
      ->type_name("");
  return {command, [options] { return RunMerge(*options); }};
}

}  // namespace kestrel

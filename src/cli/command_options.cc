/*
 * Adds the -j option and the list of images that batch commands share to a CLI11 subcommand.
 */
#include "cli/command_options.h"

#include <CLI/CLI.hpp>

#include "cli/batch_runner.h"

namespace kestrel {
namespace {

// CLI::Range(1, kMostJobs) makes -j 0 or -j 2000 a usage error.
constexpr int kMostJobs = 1024;

}  // namespace

void AddBatchOptions(CLI::App& command, BatchOptions& options) {
  // Set before the option is added, so the help text shows it and it stands when -j is absent.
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

}  // namespace kestrel

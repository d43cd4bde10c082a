// What every subcommand over a batch of cartridges is given.
#ifndef KESTREL_CLI_COMMAND_OPTIONS_H_
#define KESTREL_CLI_COMMAND_OPTIONS_H_

#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace kestrel {

struct BatchOptions {
  std::vector<std::string> images;  // the cartridge images, in the order given
  int jobs = 1;                     // threads working at once
};

// Adds the options every batch command takes to `command`: -j (at most 1024,
// by default DefaultJobs) and the images, at least one.
void AddBatchOptions(CLI::App& command, BatchOptions& options);

}  // namespace kestrel

#endif  // KESTREL_CLI_COMMAND_OPTIONS_H_

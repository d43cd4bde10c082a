// What every subcommand over a batch of cartridges is given.
#ifndef KESTREL_CLI_COMMAND_OPTIONS_H_
#define KESTREL_CLI_COMMAND_OPTIONS_H_

#include <string>
#include <vector>

namespace kestrel {

struct BatchOptions {
  std::vector<std::string> images;  // the cartridge images, in the order given
  int jobs = 1;                     // threads working at once
};

}  // namespace kestrel

#endif  // KESTREL_CLI_COMMAND_OPTIONS_H_

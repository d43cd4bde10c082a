// "kestrel convert": each cartridge into a folder of its own.
#ifndef KESTREL_CLI_CONVERT_COMMAND_H_
#define KESTREL_CLI_CONVERT_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "convert" and its options to `app`. It exits with 0 when every
// cartridge converted soundly.
Subcommand AddConvertCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_CONVERT_COMMAND_H_

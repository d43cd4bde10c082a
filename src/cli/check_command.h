// "kestrel check": each cartridge's integrity report on standard output.
#ifndef KESTREL_CLI_CHECK_COMMAND_H_
#define KESTREL_CLI_CHECK_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "check" and its options to `app`. It exits with 0 when every
// cartridge was read and none has a damaged sector or an incomplete file.
Subcommand AddCheckCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_CHECK_COMMAND_H_

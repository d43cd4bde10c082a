// "kestrel remove": files of a cartridge image erased as the Interface 1's
// ERASE leaves them, the rest of the image untouched.
#ifndef KESTREL_CLI_REMOVE_COMMAND_H_
#define KESTREL_CLI_REMOVE_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "remove" and its options to `app`.
Subcommand AddRemoveCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_REMOVE_COMMAND_H_

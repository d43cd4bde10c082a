// "kestrel add": every file of tape images written into a cartridge image's
// free sectors, as pack would write it, the rest of the image untouched.
#ifndef KESTREL_CLI_ADD_COMMAND_H_
#define KESTREL_CLI_ADD_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "add" and its options to `app`.
Subcommand AddAddCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_ADD_COMMAND_H_

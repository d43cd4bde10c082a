// "kestrel rename": a file of a cartridge image given a new name in every
// one of its records, the rest of the image untouched.
#ifndef KESTREL_CLI_RENAME_COMMAND_H_
#define KESTREL_CLI_RENAME_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "rename" and its options to `app`.
Subcommand AddRenameCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_RENAME_COMMAND_H_

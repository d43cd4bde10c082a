// "kestrel list": the BASIC programs of one cartridge listed on standard
// output as zmakebas's text, each headed by a "#" line naming it.
#ifndef KESTREL_CLI_LIST_COMMAND_H_
#define KESTREL_CLI_LIST_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "list" and its options to `app`. It exits with 0 when every program
// asked for was listed (one cut short as far as it exists), and when the
// cartridge holds none.
Subcommand AddListCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_LIST_COMMAND_H_

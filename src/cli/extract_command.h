// "kestrel extract": files of one cartridge as NAME.tap and NAME.bin, each
// what convert writes for it.
#ifndef KESTREL_CLI_EXTRACT_COMMAND_H_
#define KESTREL_CLI_EXTRACT_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "extract" and its options to `app`. It exits with 0 when every file
// asked for was written, incomplete ones included.
Subcommand AddExtractCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_EXTRACT_COMMAND_H_

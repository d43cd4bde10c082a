// "kestrel autostart": the line a program on a cartridge starts at, or none,
// written in place in its file header.
#ifndef KESTREL_CLI_AUTOSTART_COMMAND_H_
#define KESTREL_CLI_AUTOSTART_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "autostart" and its options to `app`. It exits with 0 when the image
// was written, 1 when the change was refused or failed (told on standard
// error, the image unchanged).
Subcommand AddAutostartCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_AUTOSTART_COMMAND_H_

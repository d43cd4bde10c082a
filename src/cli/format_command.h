// "kestrel format": a new blank cartridge image, as FORMAT leaves one.
#ifndef KESTREL_CLI_FORMAT_COMMAND_H_
#define KESTREL_CLI_FORMAT_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "format" and its options to `app`. It exits with 0 when the image was
// written, 1 when it was refused or failed (told on standard error, nothing
// written).
Subcommand AddFormatCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_FORMAT_COMMAND_H_

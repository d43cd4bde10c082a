// "kestrel raw": a cartridge image turned into a raw image (.rmd), the bytes
// as they pass the microdrive's head, or a raw image back into a cartridge
// image (.mdr); which way is told by the input's header, not its name.
#ifndef KESTREL_CLI_RAW_COMMAND_H_
#define KESTREL_CLI_RAW_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "raw" and its options to `app`. It exits with 0 when the output was
// written, 1 when it was refused or failed (told on standard error, nothing
// written).
Subcommand AddRawCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_RAW_COMMAND_H_

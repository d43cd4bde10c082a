// "kestrel label": a new cartridge name in every sector of an image, written
// in place as the Interface 1 writes a sector header.
#ifndef KESTREL_CLI_LABEL_COMMAND_H_
#define KESTREL_CLI_LABEL_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "label" and its options to `app`. It exits with 0 when the image was
// written, 1 when the change was refused or failed (told on standard error,
// the image unchanged).
Subcommand AddLabelCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_LABEL_COMMAND_H_

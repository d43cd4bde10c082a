// "kestrel merge": several dumps of one damaged cartridge merged into the
// best image they hold together, written as a new image.
#ifndef KESTREL_CLI_MERGE_COMMAND_H_
#define KESTREL_CLI_MERGE_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "merge" and its options to `app`. It exits with 0 when the image was
// written and every sector of it is sound, 1 when a sector could not be
// recovered (the image is written all the same) or the merge was refused
// (nothing is written then).
Subcommand AddMergeCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_MERGE_COMMAND_H_

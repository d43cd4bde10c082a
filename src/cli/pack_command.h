// "kestrel pack": tapes back into a cartridge image, every file of the tapes
// one file on a freshly formatted cartridge.
#ifndef KESTREL_CLI_PACK_COMMAND_H_
#define KESTREL_CLI_PACK_COMMAND_H_

#include <string>
#include <string_view>

#include "cli/subcommand.h"

namespace kestrel {

// Adds "pack" and its options to `app`. It exits with 0 when the image was
// written, 1 when something was refused or failed (told on standard error,
// with nothing written).
Subcommand AddPackCommand(CLI::App& app);

// The image made without -o: in the current folder, named after the first
// tape, the last part of its path (LastPathPart) with a final ".tap" (in any
// letter case) replaced by ".mdr": "tapes/Games.TAP" gives "Games.mdr", as
// "tapes\Games.TAP" does on Windows. A name that would be empty, "." or ".."
// gives "cartridge.mdr".
std::string DefaultCartridgePath(std::string_view first_tape);

// The label without --label: the last part of the image's path
// (LastPathPart) without a final ".mdr" (in any letter case), cut to 10
// bytes; the cartridge pads it with blanks.
std::string DefaultLabel(std::string_view image_path);

}  // namespace kestrel

#endif  // KESTREL_CLI_PACK_COMMAND_H_

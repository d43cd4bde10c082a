// "kestrel pack": tapes back into a cartridge image, every file of the tapes
// one file on a freshly formatted cartridge.
#ifndef KESTREL_CLI_PACK_COMMAND_H_
#define KESTREL_CLI_PACK_COMMAND_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace kestrel {

struct PackOptions {
  std::vector<std::string> tapes;    // the tape images, in the order given
  std::string output;                // the cartridge image; empty: DefaultCartridgePath
  std::optional<std::string> label;  // the cartridge's name; none: DefaultLabel
  bool force = false;                // an existing output is replaced
};

// Adds "pack" and its options to `app`, filling `options` when it is parsed.
CLI::App* AddPackCommand(CLI::App& app, PackOptions& options);

// Packs the tapes; returns the exit status: 0 when the image was written, 1
// when something was refused or failed (told on standard error, with nothing
// written).
int RunPack(const PackOptions& options);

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

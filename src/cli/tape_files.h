// The tape images named on the command line, read whole for pack and add.
#ifndef KESTREL_CLI_TAPE_FILES_H_
#define KESTREL_CLI_TAPE_FILES_H_

#include <optional>
#include <string>
#include <vector>

#include "cartridge/cartridge_file.h"
#include "platform/path_file.h"

namespace kestrel {

// Reads every tape at `paths` whole, in the order given: each an ordinary
// file of at most 16 MiB. Tells on standard error what keeps one from being
// read, with the tape named, and gives none then; also when a tape is the
// cartridge image `image` (what LookAtPath found at it) that the tapes go
// into.
std::optional<std::vector<PackTape>> ReadTapes(const std::vector<std::string>& paths,
                                               const std::string& image,
                                               const PathEntry& image_entry);

}  // namespace kestrel

#endif  // KESTREL_CLI_TAPE_FILES_H_

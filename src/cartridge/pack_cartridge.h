// The way back from tapes to a cartridge: every file of the tapes becomes a
// cartridge file, laid out on a freshly formatted cartridge the way the
// Interface 1 writes one, so that converting the cartridge gives back the
// tapes' files byte for byte.
#ifndef KESTREL_CARTRIDGE_PACK_CARTRIDGE_H_
#define KESTREL_CARTRIDGE_PACK_CARTRIDGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_file.h"
#include "cartridge/cartridge_image.h"

namespace kestrel {

// The bytes a cartridge holds in its sectors' data areas.
inline constexpr int64_t kCartridgeCapacity = kSectorCount * sector::kDataAreaSize;

struct PackResult {
  std::string image;     // the cartridge image, when every file went in
  int file_count = 0;    // the files on it
  int sector_count = 0;  // the sectors they take
  // Otherwise the first thing refused: "games.tap: block 3: data block with
  // no header before it".
  std::string problem;
  // Made ready for a microdrive: what was done and what cannot load from
  // one (MakeMicrodriveReady).
  std::vector<std::string> done;
  std::vector<std::string> warnings;
  bool ok() const { return problem.empty(); }
};

// Reads every tape and packs all their files, in tape order, into one
// cartridge named `label`: a cartridge as FormattedCartridge makes it, with
// the files added as AddFiles adds them. Refused, with the tape and block
// named: whatever CartridgeFilesFromTapes refuses, or the first file for
// which there is no more room, with the room that is left.
// With `for_microdrive` the files are first made ready to load from the
// cartridge (MakeMicrodriveReady), and a tape that breaks after a program
// is refused with the program named (MachineCodeLoaderProblem).
PackResult PackTapes(const std::vector<PackTape>& tapes, std::string_view label,
                     bool for_microdrive = false);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_PACK_CARTRIDGE_H_

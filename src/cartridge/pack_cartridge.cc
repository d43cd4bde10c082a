/*
 * Reads every tape and, when `for_microdrive` is set, makes its files ready to load from a
 * cartridge. It then turns the files into cartridge files and adds them to a freshly formatted
 * cartridge. The first problem met at any step is returned with no image.
 */
#include "cartridge/pack_cartridge.h"

#include "cartridge/cartridge_edit.h"
#include "cartridge/microdrive_pack.h"

namespace kestrel {

PackResult PackTapes(const std::vector<PackTape>& tapes, std::string_view label,
                     bool for_microdrive) {
  PackResult result;
  PackReading reading = ReadPackTapes(tapes);
  if (for_microdrive) {
    // This runs before MakeMicrodriveReady renames files, so the program the problem names keeps
    // its name from the tape. The microdrive lines are kept even when packing is refused later.
    if (!reading.ok()) reading.problem = MachineCodeLoaderProblem(reading);
    MicrodriveReady ready = MakeMicrodriveReady(reading.files);
    result.done = std::move(ready.done);
    result.warnings = std::move(ready.warnings);
  }
  TapeCartridgeFiles read = CartridgeFilesFrom(reading.files);
  // A problem from reading the tapes is reported only where turning the files into cartridge files
  // went through. Otherwise that step's own problem stands.
  if (read.ok() && !reading.ok()) read.problem = reading.problem;
  if (!read.ok()) {
    result.problem = read.problem;
    return result;
  }
  CartridgeEdit added =
      AddFiles(FormattedCartridge(label, static_cast<int>(kSectorCount)), read.files);
  if (!added.ok()) {
    result.problem = added.problem;
    return result;
  }
  result.image = std::move(added.image);
  result.file_count = static_cast<int>(read.files.size());
  result.sector_count = static_cast<int>(added.sectors.size());
  return result;
}

}  // namespace kestrel

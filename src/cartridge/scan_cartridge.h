// The main pass over the cartridge image: every sector that holds the first
// record of a file starts that file, which is catalogued, extracted and handed
// on before the scan moves on.
#ifndef KESTREL_CARTRIDGE_SCAN_CARTRIDGE_H_
#define KESTREL_CARTRIDGE_SCAN_CARTRIDGE_H_

#include "cartridge/run_state.h"

namespace kestrel {

// Never returns: every way out ends the program (ProgramEnd or Failure).
[[noreturn]] void ScanCartridge(RunState& run);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_SCAN_CARTRIDGE_H_

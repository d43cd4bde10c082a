// The main pass over the cartridge image: every sector that holds the first
// record of a file starts that file, which is catalogued, extracted and
// converted before the scan moves on.
#ifndef KESTREL_CARTRIDGE_SCAN_CARTRIDGE_H_
#define KESTREL_CARTRIDGE_SCAN_CARTRIDGE_H_

#include "cartridge/cartridge_image.h"
#include "cartridge/run_mode.h"
#include "cartridge/scan_outputs.h"
#include "cartridge/scan_report.h"

namespace kestrel {

// Writes the catalogue and, in the converting modes, every file's extracted
// bytes and tapes to `outputs`; tells `reporter` of each file. Returns how the
// scan ended.
ScanEnd ScanCartridge(const CartridgeImage& image, RunMode mode, ScanOutputs& outputs,
                      ScanReporter& reporter);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_SCAN_CARTRIDGE_H_

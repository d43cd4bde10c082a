// What the converting runs do with each file once its catalogue entry is
// written: gather its records, rewrite a program's microdrive forms when
// asked, write its extracted bytes and turn it into tape blocks.
#ifndef KESTREL_CARTRIDGE_CONVERT_FILE_H_
#define KESTREL_CARTRIDGE_CONVERT_FILE_H_

#include <cstdint>
#include <string_view>

#include "cartridge/cartridge_image.h"
#include "cartridge/run_mode.h"
#include "cartridge/scan_outputs.h"
#include "cartridge/scan_report.h"

namespace kestrel {

// The file whose record 0 the scan has met.
struct FoundFile {
  int index;              // 1-based, in the order of the record 0 sectors
  int64_t sector_offset;  // record 0's sector
  int record_length;      // record 0's length
  int type;               // the first data byte
  std::string_view name;  // the 10-byte record name
};

// Gathers, rewrites (kConvertStripped, programs), writes and converts the
// file, adding its lines to the catalogue and reporting to `reporter`.
void ConvertFile(const CartridgeImage& image, const FoundFile& file, RunMode mode,
                 ScanOutputs& outputs, ScanReporter& reporter);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CONVERT_FILE_H_

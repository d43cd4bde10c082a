// Gathers a file's records from the whole image, in record order, into one
// piece of memory: the file as the Interface 1 saved it.
#ifndef KESTREL_CARTRIDGE_GATHER_RECORDS_H_
#define KESTREL_CARTRIDGE_GATHER_RECORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "cartridge/cartridge_image.h"

namespace kestrel {

struct GatheredFile {
  std::string bytes;       // records 0, 1, 2, ... one after another
  int missing_record = 0;  // the first record number not found
  bool ends_file = false;  // the last record taken carries the end-of-file flag
};

// Starts with record 0's data, from the sector at `sector_offset` (`length`
// bytes, fewer at the image's end), and appends records 1, 2, ... of the file
// called `name` until a number is missing. Where several sectors hold the same
// record, the first whose checksums hold is taken; when none holds, the copy
// the sector order reaches first from the sector after the previous further
// record's (record 1 from the first sector, wherever record 0 lies), and
// failing that the first of all.
GatheredFile GatherRecords(const CartridgeImage& image, int64_t sector_offset, int length,
                           std::string_view name);

// Record 0's data alone.
std::string_view FirstRecordData(const CartridgeImage& image, int64_t sector_offset, int length);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_GATHER_RECORDS_H_

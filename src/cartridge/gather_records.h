// A file's records gathered from the whole image, in record order, into one
// piece of memory: the file as the Interface 1 saved it. This is the one rule
// for which copy of a record is taken and whether a file is whole; the
// conversion and the integrity check both follow it.
#ifndef KESTREL_CARTRIDGE_GATHER_RECORDS_H_
#define KESTREL_CARTRIDGE_GATHER_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_image.h"

namespace kestrel {

struct GatheredFile {
  std::string bytes;       // records 0, 1, 2, ... one after another
  int missing_record = 0;  // the first record number not found
  bool ends_file = false;  // the last record taken carries the end-of-file flag
  // A program, array or bytes file is whole when at least the data length
  // its catalogue entry shows (sector bytes 31-32 of record 0, read there
  // even where record 0 is shorter) follows its 9-byte header; a data file,
  // when its last record taken carries the end-of-file flag.
  bool complete = true;
  // The records taken from a copy the Interface 1 would not read (see
  // CartridgeImage::HoldsSoundRecord), in record order. Record 0 is the
  // sector that starts the file; a later record's copy is a damaged one only
  // where no sound copy exists.
  std::vector<int> damaged_records;
};

// The standard sectors holding records 1, 2, ... of one name, by record
// number, each list in image order: where the gathering looks for them.
using RecordHolders = std::array<std::vector<int>, kMaxRecordNumber + 1>;

// Starts with record 0's data, from the sector at `sector_offset` (`length`
// bytes, fewer at the image's end), and appends records 1, 2, ... of the file
// called `name` from the standard sectors until a number is missing. Where
// several sectors hold the same record, the first sound one is taken; when
// none is sound, the copy the sector order reaches first from the sector
// after the previous further record's (record 1 from the first sector,
// wherever record 0 lies), and failing that the first of all.
GatheredFile GatherRecords(const CartridgeImage& image, int64_t sector_offset, int length,
                           std::string_view name);
// The same with the holders of the name's records already found, for a
// caller that has read every descriptor anyway.
GatheredFile GatherRecords(const CartridgeImage& image, int64_t sector_offset, int length,
                           const RecordHolders& holders);

// Record 0's data alone.
std::string_view FirstRecordData(const CartridgeImage& image, int64_t sector_offset, int length);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_GATHER_RECORDS_H_

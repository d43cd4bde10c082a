// The integrity of a cartridge image as rescuers of decaying cartridges need
// it: what every sector's descriptor says, which of its three checksums fail,
// and for every file of the catalogue which records are there, which are
// missing, which have no sound copy and which have several copies.
//
// The image is read as whole sectors of 543 bytes; the byte after the last
// whole sector is the write-protect byte. Files are numbered as the scan
// numbers them in the catalogue: one per sector holding a record 0, in image
// order, ending after the first such sector past the standard sectors.
#ifndef KESTREL_CARTRIDGE_CARTRIDGE_CHECK_H_
#define KESTREL_CARTRIDGE_CARTRIDGE_CHECK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cartridge/cartridge_image.h"

namespace kestrel {

// What a sector's record descriptor says of it. Exactly one holds.
enum class SectorUse {
  kUsed,            // record length 1 to 512: the sector holds a record
  kFree,            // record length 0 or over 512, end-of-file bit (0x02) clear
  kFormattingMark,  // record length 0 or over 512 with the end-of-file bit set:
                    // the mark the Interface 1's FORMAT leaves on a sector
                    // it will not use
};

struct SectorCheck {
  int index = 0;   // position in the image, 0 first
  int number = 0;  // byte 1: the number the cartridge gives the sector
  SectorUse use = SectorUse::kFree;
  bool header_sound = true;      // byte 14 = sum of bytes 0-13 mod 255
  bool descriptor_sound = true;  // byte 29 = sum of bytes 15-28 mod 255
  bool data_sound = true;        // byte 542 = sum of bytes 30-541 mod 255

  bool Damaged() const { return !header_sound || !descriptor_sound || !data_sound; }
  // What the extraction calls sound: descriptor and data checksums hold.
  bool RecordSound() const { return descriptor_sound && data_sound; }
};

// A record number held by more than one sector of a file's name.
struct DuplicateRecord {
  int record = 0;
  int copies = 0;
};

struct FileCheck {
  int index = 0;     // the catalogue's file number, from 1
  int sector = 0;    // the sector holding the record 0 that starts it
  std::string name;  // the 10 bytes of the record name
  int type = 0;      // record 0's first data byte: 0-3 saved files, else data
  // A saved file's data length from its 9-byte header (nothing when record 0
  // is too short to hold it); a data file's bytes gathered from its records.
  std::optional<int64_t> length;
  // The number of the first record of the name whose flags carry the
  // end-of-file bit, plus one; failing that, for a saved file, the 512-byte
  // records its header's data length needs; failing that, nothing.
  std::optional<int> records_expected;
  // Distinct record numbers of the name found, below records_expected when it
  // is known.
  int records_found = 0;
  // Record numbers below records_expected (or below the highest found, when
  // it is not known) that no sector holds.
  std::vector<int> missing_records;
  // The extraction's own judgement: a saved file whose gathered bytes cover
  // its header's data length, a data file whose last gathered record carries
  // the end-of-file bit.
  bool complete = false;
  // Record numbers found whose every copy fails its descriptor or data
  // checksum, so the extraction takes a damaged copy.
  std::vector<int> records_without_sound_copy;
  std::vector<DuplicateRecord> duplicates;
};

// Each sector counted once: damaged sectors and formatting marks are bad,
// the others used or free by their descriptor. Free bytes are 512 for each
// free sector: the room a SAVE can take.
struct SectorTotals {
  int used = 0;
  int free = 0;
  int bad = 0;
  int64_t free_bytes = 0;
};

struct CartridgeCheck {
  int sector_count = 0;
  std::optional<uint8_t> write_protect_byte;  // nothing when the image ends at a sector
  std::string cartridge_name;                 // bytes 4-13 of the first sector
  std::vector<SectorCheck> sectors;
  std::vector<FileCheck> files;
  SectorTotals totals;

  int DamagedSectors() const;
  int IncompleteFiles() const;
  // Damage a rescuer must know of: a damaged sector or an incomplete file.
  bool HasDamage() const { return DamagedSectors() > 0 || IncompleteFiles() > 0; }
};

CartridgeCheck CheckCartridge(const CartridgeImage& image);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CARTRIDGE_CHECK_H_

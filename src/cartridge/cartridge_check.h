// The integrity of a cartridge image as rescuers of decaying cartridges need
// it, judged as the Interface 1 reads a cartridge: every sector's verdict
// (used, free, formatting mark, or damaged and why), and for every file of
// the catalogue which records are there, which are missing, which have no
// sound copy and which have several copies.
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

struct SectorCheck {
  int index = 0;   // position in the image, 0 first
  int number = 0;  // byte 1: the number the cartridge gives the sector
  SectorVerdict verdict = SectorVerdict::kFree;
  int record_length = 0;  // bytes 17-18, as the descriptor claims

  bool Damaged() const { return IsDamaged(verdict); }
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
  // A saved file's data length from its 9-byte header, read from record 0's
  // sector as the catalogue reads it; a data file's bytes gathered from its
  // records.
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
  // The conversion's own judgement (GatheredFile::complete).
  bool complete = false;
  // The records the conversion takes from a damaged copy: record 0 when the
  // file's own sector is damaged, a later record when no copy is sound.
  std::vector<int> records_without_sound_copy;
  std::vector<DuplicateRecord> duplicates;
};

// Each sector counted once by its verdict: damaged sectors and formatting
// marks are bad. Free bytes are 512 for each free sector: the room a SAVE can
// take.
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
};

CartridgeCheck CheckCartridge(const CartridgeImage& image);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CARTRIDGE_CHECK_H_

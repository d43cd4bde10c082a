// Changes to a cartridge image made as the Interface 1 itself would make
// them: only the sectors a change concerns are written, each sealed with the
// checksums it needs, and every other byte is kept as it was, damaged
// sectors, stale free sectors and the write-protect byte among them. A new
// blank cartridge is made here too, as FORMAT leaves one.
#ifndef KESTREL_CARTRIDGE_CARTRIDGE_EDIT_H_
#define KESTREL_CARTRIDGE_CARTRIDGE_EDIT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_file.h"

namespace kestrel {

// The fewest and most sectors a new cartridge may have.
inline constexpr int kMinFormatSectors = 10;
inline constexpr int kMaxFormatSectors = 254;
// The highest line a program may start at.
inline constexpr int kMaxProgramLine = 9999;

struct CartridgeEdit {
  std::string image;         // the changed image, when the change was made
  std::vector<int> sectors;  // the sectors written, by their place in the image
  // Otherwise why it was refused, in plain words: "sector 9 (number 5) has
  // a header checksum that fails; it is not written".
  std::string problem;
  // What the change should tell beside what it did, one line each:
  // "\"game\": incomplete, record 2 not found".
  std::vector<std::string> notes;
  bool ok() const { return problem.empty(); }
};

// Why `label` cannot name a cartridge ("a cartridge's name has at most 10
// characters, ..."), or "" when it can.
std::string CartridgeLabelProblem(std::string_view label);

// Writes `files` into the free sectors of `image` (sectors the check calls
// free: never a formatting mark, a damaged sector or a garbage descriptor),
// in order, each file's records laid out as LayRecords lays them and written
// as the Interface 1 writes a record: descriptor, data padded with zeros to
// 512 bytes, and their checksums; the sector's header is kept. Refused, with
// the file's origin named: a name already on the cartridge (FindFileSectors
// finds it, an earlier file of `files` included), or the first file for
// which there are too few free sectors, with how many it needs and how many
// are left.
CartridgeEdit AddFiles(std::string_view image, const std::vector<CartridgeFile>& files);

// Frees every sector of each file named in `names` (10 bytes each, blank
// padded) as the Interface 1's ERASE leaves them: record flags and record
// length 0 and the descriptor checksum made to hold; the record number, the
// name and the data (its checksum too) keep their old bytes. A name given
// twice is removed once. Refused when a name is no file of the cartridge.
// The notes say what each file was missing.
CartridgeEdit RemoveFiles(std::string_view image, const std::vector<std::string>& names);

// Gives every sector of the file named `old_name` the record name
// `new_name` (both 10 bytes, blank padded) and the descriptor checksum that
// follows; a data checksum that failed still fails. Refused: no file of the
// old name, or a file of the new name already there. The notes say what the
// file was missing.
CartridgeEdit RenameFile(std::string_view image, std::string_view old_name,
                         std::string_view new_name);

// Gives every sector the cartridge name `label` (at most 10 bytes, padded
// with blanks): bytes 4-13 of the header and its checksum, byte 14. Nothing
// else of a sector changes. Refused: a longer label, or a sector whose header
// checksum fails (it is not the Interface 1's to rewrite). `image` is whole
// sectors and the write-protect byte.
CartridgeEdit RelabelCartridge(std::string_view image, std::string_view label);

// Sets the autostart line of the program named `name` (padded with blanks to
// 10 bytes, as the catalogue shows names): bytes 7-8 of its file header, in
// record 0's data, to `line` (0 to 9999) or, with none, to FF FF; the data
// checksum of that sector follows. Every copy of record 0 of the name is
// changed. Refused: no file of the name, a file that is not a program, a
// line out of range, or a copy of record 0 that is damaged.
CartridgeEdit SetAutostartLine(std::string_view image, std::string_view name,
                               std::optional<int> line);

// A blank cartridge of `sector_count` sectors (10 to 254) named `label`
// (at most 10 bytes, padded with blanks): sectors numbered from the count
// down to 1, each with header flag 0x01, the name and its header checksum,
// the rest zero but for the other checksums, and the write-protect byte 0.
// These are the free sectors pack leaves.
std::string FormattedCartridge(std::string_view label, int sector_count);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CARTRIDGE_EDIT_H_

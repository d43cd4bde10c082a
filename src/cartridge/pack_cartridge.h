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

#include "cartridge/cartridge_image.h"
#include "tape/tape_reader.h"

namespace kestrel {

// Where a program usually sits in memory with the Interface 1's channels:
// bytes 3-4 of a packed program's file header, which its tape header does not
// carry.
inline constexpr int kPackedProgramAddress = 23813;

// The bytes a cartridge holds in its sectors' data areas.
inline constexpr int64_t kCartridgeCapacity = kSectorCount * sector::kDataAreaSize;

// A file as the cartridge will hold it.
struct CartridgeFile {
  std::string name;    // the 10-byte record name
  std::string bytes;   // a saved file's 9-byte file header and its data, or a data file's bytes
  bool saved = false;  // saved with a file header (types 0-3), not written through a stream
};

struct FileFromTape {
  CartridgeFile file;
  std::string problem;  // why the tape file cannot be one, in plain words; empty when it can
};

// The cartridge file a tape file becomes, the inverse of its conversion to a
// tape. Types 0 to 3 get the file header in front of their data: the type,
// the data length, and the parameters where the conversion takes them from
// (a program's autostart line in bytes 7-8 from parameter 1, its program
// length in bytes 5-6 from parameter 2, bytes 3-4 kPackedProgramAddress; the
// others' bytes 3-4 from parameter 1, bytes 5-6 from parameter 2, bytes 7-8
// FF FF). Type 4 is a data file, with no file header. Refused: any other
// type; a data file with a parameter that is not 0, with no bytes (a record
// of length 0 is a free sector), or whose first byte is 0 to 3 (it would read
// back as a saved file).
FileFromTape CartridgeFileFromTape(const TapeFile& tape_file);

// The sectors a file takes: one for every 512 bytes or part of them.
int SectorsFor(const CartridgeFile& file);

// The image of a freshly formatted cartridge named `label` (blank padded or
// cut to 10 bytes) holding `files` in order, each file's records 0, 1, 2, ...
// on the free sectors in image order: 254 sectors numbered 254 down to 1, every
// sector header flagged 0x01 and every checksum holding, free sectors all
// zero but for their header, and the write-protect byte 0. The caller has
// checked that the files fit (at most 254 sectors in all).
std::string BuildCartridgeImage(std::string_view label, const std::vector<CartridgeFile>& files);

// A tape as the user named it, and its bytes.
struct PackTape {
  std::string shown_name;
  std::string bytes;
};

struct PackResult {
  std::string image;     // the cartridge image, when every file went in
  int file_count = 0;    // the files on it
  int sector_count = 0;  // the sectors they take
  // Otherwise the first thing refused: "games.tap: block 3: data block with
  // no header before it".
  std::string problem;
  bool ok() const { return problem.empty(); }
};

// Reads every tape and packs all their files, in tape order, into one
// cartridge named `label`. Refused, with the tape and block named: a tape
// that does not read whole, a file the cartridge cannot hold, a second file
// of a name (the Interface 1 keeps one file of a name), or the first file for
// which there is no more room, with the room that is left.
PackResult PackTapes(const std::vector<PackTape>& tapes, std::string_view label);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_PACK_CARTRIDGE_H_

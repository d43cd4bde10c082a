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

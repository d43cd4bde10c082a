// A file as a cartridge holds it, and the one each file of a tape becomes:
// what pack writes onto a new cartridge and add into an old one's free
// sectors, so that converting the cartridge gives the tapes' files back byte
// for byte.
#ifndef KESTREL_CARTRIDGE_CARTRIDGE_FILE_H_
#define KESTREL_CARTRIDGE_CARTRIDGE_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tape/tape_reader.h"

namespace kestrel {

// Where a program usually sits in memory with the Interface 1's channels:
// bytes 3-4 of a packed program's file header, which its tape header does not
// carry.
inline constexpr int kPackedProgramAddress = 23813;

// A file as the cartridge will hold it.
struct CartridgeFile {
  std::string name;    // the 10-byte record name
  std::string bytes;   // a saved file's 9-byte file header and its data, or a data file's bytes
  bool saved = false;  // saved with a file header (types 0-3), not written through a stream
  std::string origin;  // where it came from, for messages: "games.tap: block 3"

  // The records it takes: one for every 512 bytes or part of them.
  int RecordCount() const;
};

// A tape as the user named it, and its bytes.
struct PackTape {
  std::string shown_name;
  std::string bytes;
};

// A file read from a tape to be packed, and where it came from.
struct PackedTapeFile {
  TapeFile file;
  std::string tape;    // the tape as the user named it
  std::string origin;  // "games.tap: block 3"
};

struct PackReading {
  std::vector<PackedTapeFile> files;  // every file read, in tape order
  // Otherwise where the first tape that does not read whole breaks, and
  // how; the files before it are read.
  std::string problem;  // "games.tap: block 3: data block with no header before it"
  std::string problem_tape;
  int problem_block = 0;
  bool ok() const { return problem.empty(); }
};

// Reads every tape whole, in order, up to the first block that breaks the
// pattern of header and data blocks.
PackReading ReadPackTapes(const std::vector<PackTape>& tapes);

struct TapeCartridgeFiles {
  std::vector<CartridgeFile> files;  // every file of the tapes, in tape order
  // Otherwise the first thing refused, with the tape and block named:
  // "games.tap: block 3: data block with no header before it".
  std::string problem;
  bool ok() const { return problem.empty(); }
};

// Turns each file read into a cartridge file. Types 0 to 3 get the file
// header in front of their data (the type, the data length, and the
// parameters where the conversion takes them from: a program's autostart
// line in bytes 7-8 from parameter 1, its program length in bytes 5-6 from
// parameter 2, bytes 3-4 kPackedProgramAddress; the others' bytes 3-4 from
// parameter 1, bytes 5-6 from parameter 2, bytes 7-8 FF FF); type 4 is a
// data file, with no file header. Refused: any other type; a data file with
// a parameter that is not 0, with no bytes (a record of length 0 is a free
// sector), or whose first byte is 0 to 3 (it would read back as a saved
// file); a second file of a name (the Interface 1 keeps one file of a
// name).
TapeCartridgeFiles CartridgeFilesFrom(const std::vector<PackedTapeFile>& files);

// Both: every tape read, and its files turned into cartridge files; refused
// as either refuses, the first thing refused told.
TapeCartridgeFiles CartridgeFilesFromTapes(const std::vector<PackTape>& tapes);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CARTRIDGE_FILE_H_

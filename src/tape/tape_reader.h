// Reading a ".tap" tape image back into the files it carries: each header
// block with the data block that follows it. Tape bytes come from anywhere,
// so every length is checked against the bytes that are there before any of
// them is read, and the first block that does not hold ends the reading.
#ifndef KESTREL_TAPE_TAPE_READER_H_
#define KESTREL_TAPE_TAPE_READER_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// One file of a tape: a header block and the data block right after it, both
// with their checksums holding and the data block carrying as many bytes as
// the header says.
struct TapeFile {
  int header_block = 0;  // the header block's number on the tape, from 1
  int type = 0;          // the header's type: 0 program, 1-2 arrays, 3 code, 4 data file
  std::string name;      // the header's 10 name bytes, as they are
  int parameter1 = 0;    // the header's first parameter
  int parameter2 = 0;    // the header's second parameter
  std::string data;      // the data block's bytes between its flag and checksum
};

struct TapeReading {
  std::vector<TapeFile> files;  // the files read before any problem
  int problem_block = 0;        // the block that does not hold, from 1
  std::string problem;          // what is wrong with it, in plain words; empty when none
  bool ok() const { return problem.empty(); }
};

// Reads every block of `tape`: a tape of whole header and data block pairs
// gives its files; otherwise the reading names the first block that breaks
// the pattern: one cut short, one whose length leaves no room for its flag
// and checksum, a checksum that does not hold, a header block of the wrong
// length, a flag neither 0 nor 255, a data block with no header before it, a
// header with no data block after it, or a data block whose length is not
// the one its header gives.
TapeReading ReadTapeFiles(std::string_view tape);

}  // namespace kestrel

#endif  // KESTREL_TAPE_TAPE_READER_H_

// A file gathered from a cartridge turned into tape blocks: a header block
// whose fields come from the file's 9-byte file header (or, for a data file,
// the data file mark and zero parameters) and a data block with the rest.
#ifndef KESTREL_TAPE_TAPE_CONVERSION_H_
#define KESTREL_TAPE_TAPE_CONVERSION_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tape/tape_block.h"

namespace kestrel {

inline constexpr int kDataFileType = 4;  // the converter's mark for a data file
// The most data a block of 16-bit length can carry beside its flag and checksum.
inline constexpr int64_t kMaxDataPart = 65533;

// Why a file gets no tape image.
enum class TapeRefusal {
  kNone,
  kTooLong,         // its data part does not fit in one tape block
  kHeaderCutShort,  // a saved file shorter than its 9-byte file header
};

// Whether the extracted file can become a tape: a saved file (`data_file`
// false) needs its whole 9-byte file header, and every data part fits in one
// block.
TapeRefusal TapeRefusalFor(std::string_view file, bool data_file);

// The header block's fields for the file: its type, the 10 name bytes, the
// data length and the two parameters taken from the file header. Only for a
// file that TapeRefusalFor accepts.
TapeHeader TapeHeaderFor(std::string_view file, std::string_view name, bool data_file);

// The file's two tape blocks: the header block and the data block (the
// file's bytes after its file header, or all of a data file's bytes). Only
// for a file that TapeRefusalFor accepts.
std::string MakeTapeBlocks(std::string_view file, std::string_view name, bool data_file);

}  // namespace kestrel

#endif  // KESTREL_TAPE_TAPE_CONVERSION_H_

// The ".tap" tape image: blocks, each its two-byte length (low first), a flag
// byte, the payload and a checksum byte (the XOR of flag and payload). Every
// converted file gives a 21-byte header block and a data block.
#ifndef KESTREL_TAPE_TAPE_BLOCK_H_
#define KESTREL_TAPE_TAPE_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr uint8_t kHeaderFlag = 0;
inline constexpr uint8_t kDataFlag = 255;
inline constexpr size_t kTapeNameLength = 10;
// A header block: length 19 (flag, 17-byte header, checksum), 21 bytes in all.
inline constexpr int kHeaderBlockLength = 19;
inline constexpr size_t kHeaderBlockSize = 21;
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

// The file's two tape blocks: the header block (type, the 10 name bytes, the
// data length, the two parameters taken from the file header, checksum) and
// the data block (the file's bytes after its file header, or all of a data
// file's bytes). Only for a file that TapeRefusalFor accepts.
std::string MakeTapeBlocks(std::string_view file, std::string_view name, bool data_file);

// The header block alone, for the same file.
std::string MakeHeaderBlock(std::string_view file, std::string_view name, bool data_file);

// A data block carrying `data`.
std::string MakeDataBlock(std::string_view data);

}  // namespace kestrel

#endif  // KESTREL_TAPE_TAPE_BLOCK_H_

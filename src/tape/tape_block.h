// The ".tap" tape image: blocks, each its two-byte length (low first), a flag
// byte, the payload and a checksum byte (the XOR of flag and payload). Every
// converted file gives a 21-byte header block and a data block.
#ifndef KESTREL_TAPE_TAPE_BLOCK_H_
#define KESTREL_TAPE_TAPE_BLOCK_H_

#include <cstdint>

namespace kestrel {

inline constexpr int kHeaderFlag = 0;
inline constexpr int kDataFlag = 255;
inline constexpr int kHeaderBlockLength = 19;  // flag, 17-byte header, checksum
inline constexpr int kDataFileType = 4;        // the converter's mark for a data file
// The most data a block of 16-bit length can carry beside its flag and checksum.
inline constexpr int64_t kMaxDataPart = 65533;

// Where the first 24 bytes of a file's two blocks are assembled in scratch
// memory: the header block and the data block's length and flag, in the 24
// addresses just below the staging base.
inline constexpr int kStagingBase = 40000;
inline constexpr int kStagingFirst = kStagingBase - 24;  // 39976
inline constexpr int kStagedBytes = 24;
inline constexpr int kChecksumFirst = kStagingBase - 24 + 2;  // the header flag
inline constexpr int kChecksumLast = kStagingBase - 4;        // the checksum's place
inline constexpr int kChecksumTarget = kStagingBase - 24 + 20;

}  // namespace kestrel

#endif  // KESTREL_TAPE_TAPE_BLOCK_H_

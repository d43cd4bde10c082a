// src/tape: the ".tap" tape image: its blocks made and read (here), the file
// header that saved files carry, a cartridge file turned into tape blocks,
// and a tape file read back into its files.
//
// The ".tap" tape image's blocks, made and read here alone. A tape is blocks
// one after another, each its two-byte length (low first) and then that many
// bytes: a flag byte, the payload and a checksum byte, the XOR of flag and
// payload. A header block (flag 0) carries 17 payload bytes: the type, the
// 10-byte name, the data length and two parameters, each value two bytes low
// first; the data block after it (flag 255) carries the file's bytes.
#ifndef KESTREL_TAPE_TAPE_BLOCK_H_
#define KESTREL_TAPE_TAPE_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

namespace tape_block {
// The block's length field in front of it.
inline constexpr size_t kLengthSize = 2;
// Flag bytes.
inline constexpr uint8_t kHeaderFlag = 0;
inline constexpr uint8_t kDataFlag = 255;
// Offsets within a header block's payload.
inline constexpr size_t kType = 0;
inline constexpr size_t kName = 1;
inline constexpr size_t kNameLength = 10;
inline constexpr size_t kDataLength = 11;
inline constexpr size_t kParameter1 = 13;
inline constexpr size_t kParameter2 = 15;
inline constexpr size_t kHeaderPayloadSize = 17;
// A header block's length: flag, payload and checksum.
inline constexpr int kHeaderBlockLength = static_cast<int>(kHeaderPayloadSize) + 2;
}  // namespace tape_block

// What a header block says.
struct TapeHeader {
  int type = 0;
  std::string name;  // the 10 name bytes; a shorter name is padded with zero bytes
  int data_length = 0;
  int parameter1 = 0;
  int parameter2 = 0;
};

// A header block, its length field included (21 bytes).
std::string MakeHeaderBlock(const TapeHeader& header);

// A data block carrying `data`, its length field included.
std::string MakeDataBlock(std::string_view data);

// The length field of the block at `at` of `tape`; the caller has checked
// that both its bytes are there.
int BlockLengthAt(std::string_view tape, size_t at);

// A block's bytes after its length field, taken apart: the flag, the payload
// and the checksum stored, beside the checksum the flag and payload give.
struct BlockBody {
  uint8_t flag = 0;
  std::string_view payload;
  uint8_t stored_checksum = 0;
  uint8_t checksum = 0;
};

// Takes apart the `length` bytes after a length field (at least 2: a flag
// and a checksum).
BlockBody ReadBlockBody(std::string_view body);

// The fields of a header block's payload, which holds kHeaderPayloadSize
// bytes.
TapeHeader ReadHeader(std::string_view payload);

}  // namespace kestrel

#endif  // KESTREL_TAPE_TAPE_BLOCK_H_

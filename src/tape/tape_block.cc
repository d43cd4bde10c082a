/*
 * Builds and takes apart ".tap" blocks. MakeHeaderBlock and MakeDataBlock write the length field,
 * the flag, the payload and the XOR checksum. BlockLengthAt, ReadBlockBody and ReadHeader read
 * these back for a caller that walks a tape block by block. The checksum covers the flag and
 * payload, never the length field.
 */
#include "tape/tape_block.h"

#include "bytes/little_endian.h"

namespace kestrel {

namespace {

// The checksum of a block: its flag and payload XORed together.
uint8_t BlockChecksum(std::string_view flag_and_payload) {
  uint8_t checksum = 0;
  for (const char byte : flag_and_payload) checksum ^= static_cast<uint8_t>(byte);
  return checksum;
}

}  // namespace

std::string MakeHeaderBlock(const TapeHeader& header) {
  std::string block;
  block.reserve(tape_block::kLengthSize + static_cast<size_t>(tape_block::kHeaderBlockLength));
  little_endian::AppendWord(block, tape_block::kHeaderBlockLength);
  block.push_back(static_cast<char>(tape_block::kHeaderFlag));
  block.push_back(static_cast<char>(header.type));
  for (size_t i = 0; i < tape_block::kNameLength; ++i) {
    // A name shorter than 10 bytes is padded with zero bytes; a longer one is cut at 10.
    block.push_back(i < header.name.size() ? header.name[i] : '\0');
  }
  little_endian::AppendWord(block, header.data_length);
  little_endian::AppendWord(block, header.parameter1);
  little_endian::AppendWord(block, header.parameter2);
  // Skipping the 2-byte length field leaves the flag (0, which adds nothing to the XOR) and the 17
  // payload bytes.
  block.push_back(
      static_cast<char>(BlockChecksum(std::string_view(block).substr(tape_block::kLengthSize))));
  return block;
}

std::string MakeDataBlock(std::string_view data) {
  std::string block;
  block.reserve(tape_block::kLengthSize + data.size() + 2);
  // The length also counts the flag and the checksum: 100 data bytes give a length field of 102.
  little_endian::AppendWord(block, static_cast<int64_t>(data.size()) + 2);
  block.push_back(static_cast<char>(tape_block::kDataFlag));
  block.append(data);
  // XORing in the flag (255) afterwards gives the same result as XORing the flag and the data
  // together.
  block.push_back(static_cast<char>(BlockChecksum(data) ^ tape_block::kDataFlag));
  return block;
}

int BlockLengthAt(std::string_view tape, size_t at) { return little_endian::ReadWord(tape, at); }

BlockBody ReadBlockBody(std::string_view body) {
  BlockBody read;
  read.flag = static_cast<uint8_t>(body.front());
  // The body must hold at least 2 bytes, a flag and a checksum; the payload is everything between
  // them, and it is empty when only those two are there.
  read.payload = body.substr(1, body.size() - 2);
  read.stored_checksum = static_cast<uint8_t>(body.back());
  // The checksum is recomputed over the flag and payload so a caller can compare it with
  // stored_checksum.
  read.checksum = BlockChecksum(body.substr(0, body.size() - 1));
  return read;
}

TapeHeader ReadHeader(std::string_view payload) {
  TapeHeader header;
  header.type = static_cast<uint8_t>(payload[tape_block::kType]);
  header.name = std::string(payload.substr(tape_block::kName, tape_block::kNameLength));
  header.data_length = little_endian::ReadWord(payload, tape_block::kDataLength);
  header.parameter1 = little_endian::ReadWord(payload, tape_block::kParameter1);
  header.parameter2 = little_endian::ReadWord(payload, tape_block::kParameter2);
  return header;
}

}  // namespace kestrel

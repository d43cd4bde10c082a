#include "tape/tape_block.h"

#include "tape/file_header.h"

namespace kestrel {
namespace {

void AppendWord(std::string& bytes, int64_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The checksum of a block: its flag and payload XORed together.
char BlockChecksum(std::string_view flag_and_payload) {
  uint8_t checksum = 0;
  for (const char byte : flag_and_payload) checksum ^= static_cast<uint8_t>(byte);
  return static_cast<char>(checksum);
}

size_t DataOffset(bool data_file) { return data_file ? 0 : file_header::kSize; }

}  // namespace

TapeRefusal TapeRefusalFor(std::string_view file, bool data_file) {
  if (file.size() < DataOffset(data_file)) return TapeRefusal::kHeaderCutShort;
  if (static_cast<int64_t>(file.size() - DataOffset(data_file)) > kMaxDataPart) {
    return TapeRefusal::kTooLong;
  }
  return TapeRefusal::kNone;
}

std::string MakeHeaderBlock(std::string_view file, std::string_view name, bool data_file) {
  int type = kDataFileType;
  int parameter1 = 0;
  int parameter2 = 0;
  if (!data_file) {
    type = static_cast<uint8_t>(file[file_header::kFileType]);
    // A program's first parameter is its autostart line, the others' their
    // start address; the second is the program length field in every kind.
    parameter1 =
        file_header::WordAt(file, type == file_header::kProgram ? file_header::kAutostartLine
                                                                : file_header::kStartAddress);
    parameter2 = file_header::WordAt(file, file_header::kProgramLength);
  }
  std::string block;
  block.reserve(kHeaderBlockSize);
  AppendWord(block, kHeaderBlockLength);
  block.push_back(static_cast<char>(kHeaderFlag));
  block.push_back(static_cast<char>(type));
  for (size_t i = 0; i < kTapeNameLength; ++i) {
    block.push_back(i < name.size() ? name[i] : '\0');
  }
  AppendWord(block, static_cast<int64_t>(file.size() - DataOffset(data_file)));
  AppendWord(block, parameter1);
  AppendWord(block, parameter2);
  block.push_back(BlockChecksum(std::string_view(block).substr(2)));
  return block;
}

std::string MakeDataBlock(std::string_view data) {
  std::string block;
  block.reserve(data.size() + 4);
  AppendWord(block, static_cast<int64_t>(data.size()) + 2);
  block.push_back(static_cast<char>(kDataFlag));
  block.append(data);
  block.push_back(static_cast<char>(BlockChecksum(data) ^ kDataFlag));
  return block;
}

std::string MakeTapeBlocks(std::string_view file, std::string_view name, bool data_file) {
  return MakeHeaderBlock(file, name, data_file) + MakeDataBlock(file.substr(DataOffset(data_file)));
}

}  // namespace kestrel

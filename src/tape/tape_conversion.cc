/*
 * Turns a file taken from a cartridge into a header block and a data block. TapeRefusalFor decides
 * first whether the file can be converted. TapeHeaderFor and MakeTapeBlocks rely on that decision,
 * since they read the 9-byte file header and size the data without checking. For a data file, the
 * whole file is data and the header keeps type 4 and zero parameters.
 */
#include "tape/tape_conversion.h"

#include "bytes/little_endian.h"
#include "tape/file_header.h"

namespace kestrel {
namespace {

size_t DataOffset(bool data_file) { return data_file ? 0 : file_header::kSize; }

}  // namespace

TapeRefusal TapeRefusalFor(std::string_view file, bool data_file) {
  // This is checked first, so the subtraction below cannot wrap around.
  if (file.size() < DataOffset(data_file)) return TapeRefusal::kHeaderCutShort;
  // The data part is capped so that, with the flag and checksum, the block length still fits in 16
  // bits: 65533 + 2 = 65535.
  if (static_cast<int64_t>(file.size() - DataOffset(data_file)) > kMaxDataPart) {
    return TapeRefusal::kTooLong;
  }
  return TapeRefusal::kNone;
}

TapeHeader TapeHeaderFor(std::string_view file, std::string_view name, bool data_file) {
  TapeHeader header;
  header.type = kDataFileType;
  header.name = std::string(name);
  header.data_length = static_cast<int>(file.size() - DataOffset(data_file));
  if (!data_file) {
    // A saved file's own type byte replaces the data file mark.
    header.type = static_cast<uint8_t>(file[file_header::kFileType]);
    // A program's first parameter is its autostart line, the others' their
    // start address; the second is the program length field in every kind.
    header.parameter1 = little_endian::ReadWord(file, header.type == file_header::kProgram
                                                          ? file_header::kAutostartLine
                                                          : file_header::kStartAddress);
    header.parameter2 = little_endian::ReadWord(file, file_header::kProgramLength);
  }
  return header;
}

std::string MakeTapeBlocks(std::string_view file, std::string_view name, bool data_file) {
  return MakeHeaderBlock(TapeHeaderFor(file, name, data_file)) +
         MakeDataBlock(file.substr(DataOffset(data_file)));
}

}  // namespace kestrel

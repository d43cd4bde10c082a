/*
 * Turns the files of tapes into the files pack writes onto a cartridge. Each tape is read in
 * order, and every file read is tagged with its tape and header block. Each then becomes a
 * CartridgeFile: types 0-3 get a 9-byte file header before their data, a data file keeps its bytes
 * as they are. Types and data files a cartridge cannot hold are refused, and so is a second file
 * of the same padded name. CartridgeFilesFromTapes chains reading and conversion, and a conversion
 * problem wins over a reading one.
 */
#include "cartridge/cartridge_file.h"

#include <algorithm>
#include <map>

#include "bytes/little_endian.h"
#include "cartridge/sector.h"
#include "tape/file_header.h"
#include "tape/tape_conversion.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

std::string FileHeaderFor(const TapeFile& tape_file) {
  std::string header(file_header::kSize, '\0');
  header[file_header::kFileType] = static_cast<char>(tape_file.type);
  // PutWord keeps the low 16 bits of the data size, as the two-byte header field holds it.
  little_endian::PutWord(header, file_header::kDataLength, static_cast<int>(tape_file.data.size()));
  if (tape_file.type == file_header::kProgram) {
    // A program's tape header carries no start address, so the usual address with the Interface
    // 1's channels is put in its place.
    little_endian::PutWord(header, file_header::kStartAddress, kPackedProgramAddress);
    little_endian::PutWord(header, file_header::kProgramLength, tape_file.parameter2);
    little_endian::PutWord(header, file_header::kAutostartLine, tape_file.parameter1);
  } else {
    little_endian::PutWord(header, file_header::kStartAddress, tape_file.parameter1);
    little_endian::PutWord(header, file_header::kProgramLength, tape_file.parameter2);
    little_endian::PutWord(header, file_header::kAutostartLine, 0xFFFF);
  }
  return header;
}

// The cartridge file a tape file becomes, the inverse of its conversion to a
// tape; or why it cannot be one.
std::string CartridgeFileFromTape(const TapeFile& tape_file, CartridgeFile& file) {
  // The name is padded before anything else, so the duplicate check in CartridgeFilesFrom compares
  // names as the cartridge stores them.
  file.name = PaddedName(tape_file.name);
  const std::string name = QuotedName(tape_file.name);
  if (file_header::IsHeaderType(tape_file.type)) {
    file.saved = true;
    file.bytes = FileHeaderFor(tape_file) + tape_file.data;
    return "";
  }
  if (tape_file.type != kDataFileType) {
    return "header of type " + std::to_string(tape_file.type) + " for " + name +
           "; a cartridge holds programs (0), arrays (1, 2), code (3) and data files (4)";
  }
  if (tape_file.parameter1 != 0 || tape_file.parameter2 != 0) {
    return "data file " + name + " has parameters " + std::to_string(tape_file.parameter1) +
           " and " + std::to_string(tape_file.parameter2) + "; a data file's are both 0";
  }
  if (tape_file.data.empty()) {
    return "data file " + name + " has no bytes; a cartridge cannot hold an empty one";
  }
  // A first byte of 0-3 would be taken for a file header's type when read back, turning the data
  // file into a saved file.
  if (const int first = static_cast<uint8_t>(tape_file.data.front());
      file_header::IsHeaderType(first)) {
    return "data file " + name + " starts with byte " + std::to_string(first) +
           "; on a cartridge it would read as a saved file of type " + std::to_string(first);
  }
  file.bytes = tape_file.data;
  return "";
}

}  // namespace

int CartridgeFile::RecordCount() const {
  // One record per 512 bytes or part: 1000 bytes give (1000 + 511) / 512 = 2, 512 give 1, and 0
  // give 1 through the max.
  const int64_t size = static_cast<int64_t>(bytes.size());
  return static_cast<int>(
      std::max<int64_t>(1, (size + sector::kDataAreaSize - 1) / sector::kDataAreaSize));
}

PackReading ReadPackTapes(const std::vector<PackTape>& tapes) {
  PackReading reading;
  for (const PackTape& tape : tapes) {
    // A tape's files read before its break are kept, but the tapes after a broken one are never
    // read.
    TapeReading read = ReadTapeFiles(tape.bytes);
    const auto where = [&](int block) {
      return tape.shown_name + ": block " + std::to_string(block);
    };
    for (TapeFile& file : read.files) {
      std::string origin = where(file.header_block);
      reading.files.push_back({std::move(file), tape.shown_name, std::move(origin)});
    }
    if (!read.ok()) {
      reading.problem = where(read.problem_block) + ": " + read.problem;
      reading.problem_tape = tape.shown_name;
      reading.problem_block = read.problem_block;
      return reading;
    }
  }
  return reading;
}

TapeCartridgeFiles CartridgeFilesFrom(const std::vector<PackedTapeFile>& files) {
  TapeCartridgeFiles result;
  // Each name taken, with the tape and block of the file that took it.
  std::map<std::string, std::string> taken;
  for (const PackedTapeFile& packed : files) {
    CartridgeFile file;
    file.origin = packed.origin;
    if (const std::string problem = CartridgeFileFromTape(packed.file, file); !problem.empty()) {
      result.problem = file.origin + ": " + problem;
      return result;
    }
    // The emplace fails on a repeat, and `first` then points at the earlier file's tape and block
    // for the message.
    const auto [first, added] = taken.emplace(
        file.name, packed.tape + ", block " + std::to_string(packed.file.header_block));
    if (!added) {
      result.problem = file.origin + ": a file named " + QuotedName(file.name) +
                       " is already packed (" + first->second +
                       "); a cartridge holds one file of a name";
      return result;
    }
    result.files.push_back(std::move(file));
  }
  return result;
}

TapeCartridgeFiles CartridgeFilesFromTapes(const std::vector<PackTape>& tapes) {
  const PackReading reading = ReadPackTapes(tapes);
  TapeCartridgeFiles result = CartridgeFilesFrom(reading.files);
  // Files converted from the tapes read before a break stay in `result`; the read problem is
  // reported only when conversion found none.
  if (result.ok() && !reading.ok()) result.problem = reading.problem;
  return result;
}

}  // namespace kestrel

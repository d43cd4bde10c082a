#include "cartridge/pack_cartridge.h"

#include <algorithm>
#include <map>

#include "bytes/little_endian.h"
#include "cartridge/cartridge_edit.h"
#include "cartridge/record_layout.h"
#include "tape/file_header.h"
#include "tape/tape_conversion.h"
#include "words/plural.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

std::string FileHeaderFor(const TapeFile& tape_file) {
  std::string header(file_header::kSize, '\0');
  header[file_header::kFileType] = static_cast<char>(tape_file.type);
  little_endian::PutWord(header, file_header::kDataLength, static_cast<int>(tape_file.data.size()));
  if (tape_file.type == file_header::kProgram) {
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

// Puts a record in the sector at `index` of a formatted image, whose header
// is already there, and seals the sector.
void WriteSector(std::string& image, int index, uint8_t record_flags, int record_number,
                 std::string_view name, std::string_view data) {
  const std::span<char> sector =
      std::span<char>(image).subspan(static_cast<size_t>(index) * static_cast<size_t>(kSectorSize),
                                     static_cast<size_t>(kSectorSize));
  WriteRecord(sector, record_flags, record_number, name, data);
  SealSector(sector);
}

// The cartridge file a tape file becomes, the inverse of its conversion to a
// tape. Types 0 to 3 get the file header in front of their data: the type,
// the data length, and the parameters where the conversion takes them from
// (a program's autostart line in bytes 7-8 from parameter 1, its program
// length in bytes 5-6 from parameter 2, bytes 3-4 kPackedProgramAddress; the
// others' bytes 3-4 from parameter 1, bytes 5-6 from parameter 2, bytes 7-8
// FF FF). Type 4 is a data file, with no file header. Refused: any other
// type; a data file with a parameter that is not 0, with no bytes (a record
// of length 0 is a free sector), or whose first byte is 0 to 3 (it would read
// back as a saved file).
FileFromTape CartridgeFileFromTape(const TapeFile& tape_file) {
  FileFromTape result;
  result.file.name = tape_file.name;
  result.file.name.resize(sector::kNameLength, ' ');
  const std::string name = QuotedName(tape_file.name);
  if (file_header::IsHeaderType(tape_file.type)) {
    result.file.saved = true;
    result.file.bytes = FileHeaderFor(tape_file) + tape_file.data;
    return result;
  }
  if (tape_file.type != kDataFileType) {
    result.problem = "header of type " + std::to_string(tape_file.type) + " for " + name +
                     "; a cartridge holds programs (0), arrays (1, 2), code (3) and data "
                     "files (4)";
  } else if (tape_file.parameter1 != 0 || tape_file.parameter2 != 0) {
    result.problem = "data file " + name + " has parameters " +
                     std::to_string(tape_file.parameter1) + " and " +
                     std::to_string(tape_file.parameter2) + "; a data file's are both 0";
  } else if (tape_file.data.empty()) {
    result.problem = "data file " + name + " has no bytes; a cartridge cannot hold an empty one";
  } else if (const int first = static_cast<uint8_t>(tape_file.data.front());
             file_header::IsHeaderType(first)) {
    result.problem = "data file " + name + " starts with byte " + std::to_string(first) +
                     "; on a cartridge it would read as a saved file of type " +
                     std::to_string(first);
  } else {
    result.file.bytes = tape_file.data;
  }
  return result;
}

// The sectors a file takes: one for every 512 bytes or part of them.
int SectorsFor(const CartridgeFile& file) {
  const int64_t size = static_cast<int64_t>(file.bytes.size());
  return static_cast<int>(
      std::max<int64_t>(1, (size + sector::kDataAreaSize - 1) / sector::kDataAreaSize));
}

// The image of a freshly formatted cartridge named `label` (blank padded or
// cut to 10 bytes) holding `files` in order, each file's records 0, 1, 2, ...
// laid out as the Interface 1 lays them (LayRecords): 254 sectors numbered
// 254 down to 1, every
// sector header flagged 0x01 and every checksum holding, free sectors as
// FormattedCartridge leaves them, and the write-protect byte 0. The caller
// has checked that the files fit (at most 254 sectors in all).
std::string BuildCartridgeImage(std::string_view label, const std::vector<CartridgeFile>& files) {
  std::string image = FormattedCartridge(label, static_cast<int>(kSectorCount));
  std::vector<bool> free(static_cast<size_t>(kSectorCount), true);
  for (const CartridgeFile& file : files) {
    const std::string_view bytes = file.bytes;
    const int records = SectorsFor(file);
    const std::vector<int> sectors = *LayRecords(free, records);
    for (int number = 0; number < records; ++number) {
      const bool last = number + 1 == records;
      const uint8_t flags =
          static_cast<uint8_t>((file.saved ? kSavedFileFlag : 0) | (last ? kEndOfFileFlag : 0));
      WriteSector(
          image, sectors[static_cast<size_t>(number)], flags, number, file.name,
          bytes.substr(static_cast<size_t>(number) * sector::kDataAreaSize, sector::kDataAreaSize));
    }
  }
  return image;
}

}  // namespace

PackResult PackTapes(const std::vector<PackTape>& tapes, std::string_view label) {
  PackResult result;
  std::vector<CartridgeFile> files;
  // Each name taken, with the tape and block of the file that took it.
  std::map<std::string, std::string> taken;
  int sectors_used = 0;
  for (const PackTape& tape : tapes) {
    const TapeReading reading = ReadTapeFiles(tape.bytes);
    const auto where = [&](int block) {
      return tape.shown_name + ": block " + std::to_string(block) + ": ";
    };
    for (const TapeFile& tape_file : reading.files) {
      FileFromTape converted = CartridgeFileFromTape(tape_file);
      if (!converted.problem.empty()) {
        result.problem = where(tape_file.header_block) + converted.problem;
        return result;
      }
      CartridgeFile& file = converted.file;
      const auto [first, added] = taken.emplace(
          file.name, tape.shown_name + ", block " + std::to_string(tape_file.header_block));
      if (!added) {
        result.problem = where(tape_file.header_block) + "a file named " + QuotedName(file.name) +
                         " is already packed (" + first->second +
                         "); a cartridge holds one file of a name";
        return result;
      }
      const int needed = SectorsFor(file);
      const int left = static_cast<int>(kSectorCount) - sectors_used;
      if (needed > left) {
        result.problem = where(tape_file.header_block) + "no room for " + QuotedName(file.name) +
                         ": it needs " + Plural(needed, "sector", "sectors") + " (" +
                         Plural(static_cast<int64_t>(file.bytes.size()), "byte", "bytes") +
                         "), the cartridge has " + Plural(left, "sector", "sectors") + " left (" +
                         Plural(left * sector::kDataAreaSize, "byte", "bytes") + ")";
        return result;
      }
      sectors_used += needed;
      files.push_back(std::move(file));
    }
    if (!reading.ok()) {
      result.problem = where(reading.problem_block) + reading.problem;
      return result;
    }
  }
  result.image = BuildCartridgeImage(label, files);
  result.file_count = static_cast<int>(files.size());
  result.sector_count = sectors_used;
  return result;
}

}  // namespace kestrel

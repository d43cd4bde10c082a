#include "tape/convert_extracted_file.h"

#include <cmath>
#include <cstdint>

#include "platform/failure.h"
#include "platform/program_location.h"
#include "tape/header_checksum.h"
#include "tape/tape_block.h"
#include "tape/tape_writer.h"

namespace kestrel {
namespace {

// The checksum pass reads no further than this, so a runaway file cannot
// hold the program; anything that long is refused when its lengths are staged.
constexpr int kChecksumPassLimit = 100001;

int64_t High(int64_t value) { return static_cast<int64_t>(std::floor(value / 256.0)); }
int64_t Low(int64_t value) { return value - 256 * High(value); }

// A header byte of the extracted file; one past its end cannot be read.
int HeaderByte(ByteFile& file, int64_t offset) {
  file.Seek(static_cast<uint64_t>(offset));
  const int byte = file.ReadByte();
  if (byte < 0) Fail(error::kInvalidValue, location::kFileHeaderField);
  return byte;
}

}  // namespace

void ConvertExtractedFile(TapeConversion& conversion, std::string_view extracted_name,
                          bool data_file_flag, std::string_view record_name, int file_index) {
  const int64_t data_offset = data_file_flag ? 0 : 9;
  ByteFile& file = conversion.extracted;
  file.Close();
  file = conversion.directory.OpenByteFile(extracted_name, location::kExtractedFile);

  uint8_t data_checksum = 255;
  file.Seek(static_cast<uint64_t>(data_offset));
  for (int i = 0; i < kChecksumPassLimit && !file.AtEnd(); ++i) {
    const int byte = file.ReadByte();
    if (byte < 0) break;
    data_checksum ^= static_cast<uint8_t>(byte);
  }

  const int64_t size = static_cast<int64_t>(file.FileLength());
  int type;
  int64_t parameter1 = 0;
  int64_t parameter2 = 0;
  if (data_file_flag) {
    PrintText(conversion.catalogue, "                lenght of Datafile: ");
    PrintNumber(conversion.catalogue, static_cast<double>(size));
    EndLine(conversion.catalogue);
    type = kDataFileType;
  } else {
    type = HeaderByte(file, 0);
    const int64_t parameter1_offset = type == 0 ? 7 : 3;
    parameter1 =
        HeaderByte(file, parameter1_offset) + 256 * HeaderByte(file, parameter1_offset + 1);
    parameter2 = HeaderByte(file, 5) + 256 * HeaderByte(file, 6);
  }

  const int64_t data_length = size - data_offset;
  const int64_t block_length = data_length + 2;
  const int64_t staging[kStagedBytes] = {kHeaderBlockLength, 0, kHeaderFlag, type,
                                         // the 10 name bytes follow at entries 5 to 14
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Low(data_length),
                                         High(data_length), Low(parameter1), High(parameter1),
                                         Low(parameter2), High(parameter2), 0, Low(block_length),
                                         High(block_length), kDataFlag};
  for (int entry = 0; entry < kStagedBytes; ++entry) {
    int64_t value = staging[entry];
    if (entry >= 4 && entry < 14) {
      const size_t k = static_cast<size_t>(entry - 4);
      value = k < record_name.size() ? static_cast<uint8_t>(record_name[k]) : 0;
    }
    // A length that does not fit in two bytes stops the program here, before
    // anything of this file reaches a tape image.
    conversion.scratch.PokeScratch(kStagingFirst + entry, static_cast<double>(value));
  }

  StoreHeaderChecksum(conversion.scratch, kChecksumFirst, kChecksumLast, kChecksumTarget);
  WriteTapeImages(conversion, data_offset, data_checksum, file_index);
}

}  // namespace kestrel

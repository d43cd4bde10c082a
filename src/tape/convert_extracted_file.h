// Turns one extracted file into its tape header and data block: the data
// checksum, the header fields, the 24 bytes staged in scratch memory, the
// header checksum and the two tape images.
#ifndef KESTREL_TAPE_CONVERT_EXTRACTED_FILE_H_
#define KESTREL_TAPE_CONVERT_EXTRACTED_FILE_H_

#include <string_view>

#include "platform/byte_file.h"
#include "platform/directory.h"
#include "console/scratch_memory.h"
#include "platform/text_sink.h"

namespace kestrel {

// The run's files and memory that a conversion works with.
struct TapeConversion {
  const Directory& directory;  // the work directory
  TextSink& catalogue;
  ByteFile& combined_tape;  // "tape.tap", appended to
  ByteFile& extracted;      // reopened here, left open for the next conversion
  ScratchMemory& scratch;
};

void ConvertExtractedFile(TapeConversion& conversion, std::string_view extracted_name,
                          bool data_file_flag, std::string_view record_name, int file_index);

}  // namespace kestrel

#endif  // KESTREL_TAPE_CONVERT_EXTRACTED_FILE_H_

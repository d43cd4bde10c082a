// Copies each cartridge file out of the image, record by record, into its
// extracted file in the work directory, and hands the finished file on.
#ifndef KESTREL_CARTRIDGE_FILE_EXTRACTION_H_
#define KESTREL_CARTRIDGE_FILE_EXTRACTION_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "cartridge/run_state.h"

namespace kestrel {

// "FILE 1.txt", "FILE 12.txt": the name of a file's extracted file.
std::string ExtractedFileName(int file_index);

// Starts the file's extracted file with record 0's data, read from the sector
// at `sector_offset`.
void BeginExtraction(RunState& run, int file_index, int64_t sector_offset, int record_length);

// Gathers records 1, 2, ... of the named file in record order, closes the
// extracted file and hands it to the syntax removal (programs in the
// stripping mode) and the tape conversion. Returns at once in the catalogue
// mode.
void ExtractFile(RunState& run, std::string_view record_name, int file_index, bool program_flag,
                 bool data_file_flag);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_FILE_EXTRACTION_H_

// Writes a converted file's two blocks to its own tape image and appends them
// to the combined one.
#ifndef KESTREL_TAPE_TAPE_WRITER_H_
#define KESTREL_TAPE_TAPE_WRITER_H_

#include <cstdint>
#include <string>

#include "tape/convert_extracted_file.h"

namespace kestrel {

// "tap 1.tap", "tap 11.tap": a file's own tape image.
std::string TapeImageName(int file_index);

// Writes the 24 staged bytes, the extracted file's bytes from `data_offset`
// to its end, and the data checksum, to the per-file image (created here and
// closed) and to the combined image, every piece first to the combined one.
void WriteTapeImages(TapeConversion& conversion, int64_t data_offset, uint8_t data_checksum,
                     int file_index);

}  // namespace kestrel

#endif  // KESTREL_TAPE_TAPE_WRITER_H_

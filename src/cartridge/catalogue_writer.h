// Every line of the catalogue, "catalog.txt": the cartridge's name, one entry
// per file and the lines added to an entry while the file is converted. The
// same lines about a file's fate (incomplete, syntax changes, no tape) are
// shown on the screen, so each takes any text sink.
//
// The fixed texts, misspellings included ("lenght"), are what users'
// catalogues have always held; they stay as they are.
#ifndef KESTREL_CARTRIDGE_CATALOGUE_WRITER_H_
#define KESTREL_CARTRIDGE_CATALOGUE_WRITER_H_

#include <cstdint>
#include <string_view>

#include "cartridge/cartridge_image.h"
#include "print/text_sink.h"
#include "tape/tape_conversion.h"

namespace kestrel {

// "NAME CARTRIDGE: *name*" and an empty line.
void WriteCartridgeLine(TextSink& catalogue, std::string_view cartridge_name);

// A file's entry: an empty line, the title line with its kind, and the
// detail lines of its file header, read from record 0's sector. The entry
// stops at a header field past the image's end, and is then false.
bool WriteFileEntry(TextSink& catalogue, const CartridgeImage& image, int64_t sector_offset,
                    int file_index, int file_type, std::string_view name);

// "  incomplete: record n not found".
void WriteIncompleteLine(TextSink& sink, int missing_record);
// "  damaged: record n fails its checksum": the record was taken from a copy
// the Interface 1 would not read.
void WriteDamagedRecordLine(TextSink& sink, int record);
// "  syntax changes= n" and the dotted line.
void WriteSyntaxChangeLines(TextSink& catalogue, int changes);
// A data file's length.
void WriteDataFileLength(TextSink& catalogue, int64_t size);
// "  no tape: ..." with the reason.
void WriteNoTapeLine(TextSink& sink, TapeRefusal refusal);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_CATALOGUE_WRITER_H_

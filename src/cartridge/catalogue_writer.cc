/*
 * Writes the catalogue's lines to any TextSink through the print helpers. The output is a
 * cartridge title line, then one entry per file built from the file header fields in record 0's
 * sector. It also writes the one-line notes on missing records, damaged copies, syntax changes,
 * data-file length and refused tape conversion. WriteFileEntry reads its header values through
 * CartridgeImage::WordAt and stops at the first one the image lacks. The other writers take values
 * their callers have already worked out.
 */
#include "cartridge/catalogue_writer.h"

#include <optional>

#include "print/number_text.h"
#include "tape/file_header.h"

namespace kestrel {
namespace {

// One detail line of an entry: 14 blanks, the label, the value's number text.
void WriteDetail(TextSink& catalogue, std::string_view label, int value,
                 std::string_view suffix = {}) {
  // The tab and the zone advance together give the detail line its indent; their widths come from
  // the print helpers.
  TabTo(catalogue, 10);
  AdvanceZone(catalogue);
  PrintText(catalogue, label);
  PrintText(catalogue, NumberText(value));
  if (!suffix.empty()) PrintText(catalogue, suffix);
  EndLine(catalogue);
}

}  // namespace

void WriteCartridgeLine(TextSink& catalogue, std::string_view cartridge_name) {
  PrintText(catalogue, "NAME CARTRIDGE: ");
  PrintText(catalogue, "*");
  PrintText(catalogue, cartridge_name);
  PrintText(catalogue, "*");
  EndLine(catalogue);
  // The second line end leaves the empty line that separates the title from the first entry.
  EndLine(catalogue);
}

bool WriteFileEntry(TextSink& catalogue, const CartridgeImage& image, int64_t sector_offset,
                    int file_index, int file_type, std::string_view name) {
  // A header value shown in the catalogue: two bytes, low first, 0 to 65535,
  // or nothing past the end of the image.
  auto field = [&](size_t header_offset) {
    return image.WordAt(sector_offset + sector::kRecordData + static_cast<int64_t>(header_offset));
  };
  // Indexed by file type, so it is read only when IsHeaderType accepts the type; any other type
  // prints the data-file title.
  static constexpr std::string_view kTypeTexts[] = {
      " :program: ", " :number array: ", " :character array: ", " :bytes: "};
  // Each entry opens with an empty line, which separates it from the previous entry or from the
  // cartridge line.
  EndLine(catalogue);
  PrintNumber(catalogue, file_index);
  PrintText(catalogue, file_header::IsHeaderType(file_type) ? kTypeTexts[file_type]
                                                            : std::string_view(" :Data file :"));
  PrintText(catalogue, "*");
  PrintText(catalogue, name);
  PrintText(catalogue, "*");
  EndLine(catalogue);
  // A data file has no header fields to show, so its entry ends here and counts as fully written.
  if (!file_header::IsHeaderType(file_type)) return true;
  const std::optional<int> data_length = field(file_header::kDataLength);
  // A false return leaves the entry ending at the last line written, for example a title line with
  // no details when the data length lies past the image's end.
  if (!data_length) return false;
  WriteDetail(catalogue, "lenght data block:", *data_length);
  if (file_type == file_header::kProgram) {
    const std::optional<int> autostart = field(file_header::kAutostartLine);
    if (!autostart) return false;
    // Values at or above file_header::kNoAutostart still print their number, followed by the (NO
    // AUTOSTART) mark.
    WriteDetail(catalogue, "autostart:", *autostart,
                *autostart >= file_header::kNoAutostart ? "(NO AUTOSTART)" : "");
    const std::optional<int> program_length = field(file_header::kProgramLength);
    if (!program_length) return false;
    WriteDetail(catalogue, "lenght basic program:", *program_length);
  } else if (file_type == file_header::kBytes) {
    const std::optional<int> start = field(file_header::kStartAddress);
    if (!start) return false;
    WriteDetail(catalogue, "start address:", *start);
  }
  return true;
}

void WriteIncompleteLine(TextSink& sink, int missing_record) {
  PrintText(sink, "  incomplete: record");
  PrintNumber(sink, missing_record);
  PrintText(sink, "not found");
  EndLine(sink);
}

void WriteDamagedRecordLine(TextSink& sink, int record) {
  PrintText(sink, "  damaged: record");
  PrintNumber(sink, record);
  PrintText(sink, "fails its checksum");
  EndLine(sink);
}

void WriteSyntaxChangeLines(TextSink& catalogue, int changes) {
  PrintText(catalogue, "  syntax changes=");
  PrintNumber(catalogue, changes);
  EndLine(catalogue);
  PrintText(catalogue, "  ..................");
  EndLine(catalogue);
}

void WriteDataFileLength(TextSink& catalogue, int64_t size) {
  PrintText(catalogue, "                lenght of Datafile: ");
  PrintNumber(catalogue, size);
  EndLine(catalogue);
}

void WriteNoTapeLine(TextSink& sink, TapeRefusal refusal) {
  // ConvertFile calls this only for a refusal other than kNone, and every value except kTooLong
  // prints the cut-short text.
  PrintText(sink, refusal == TapeRefusal::kTooLong ? "  no tape: too long for one tape block"
                                                   : "  no tape: file header cut short");
  EndLine(sink);
}

}  // namespace kestrel

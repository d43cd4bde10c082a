#include "cartridge/catalogue_writer.h"

#include "platform/failure.h"
#include "platform/number_text.h"
#include "platform/program_location.h"
#include "tape/file_header.h"

namespace kestrel {
namespace {

// One detail line of an entry: 14 blanks, the label, the value's number text.
void WriteDetail(TextSink& catalogue, std::string_view label, int value,
                 std::string_view suffix = {}) {
  TabTo(catalogue, 10);
  AdvanceZone(catalogue);
  PrintText(catalogue, label);
  PrintText(catalogue, NumberText(value));
  if (!suffix.empty()) PrintText(catalogue, suffix);
  EndLine(catalogue);
}

// The sector offset just past the last header field a file's entry shows.
int64_t EntryEnd(int file_type) {
  size_t end = 0;
  if (file_type == file_header::kProgram) {
    end = file_header::kSize;  // the autostart line and the program length
  } else if (file_type == file_header::kBytes) {
    end = file_header::kStartAddress + 2;
  } else if (file_header::IsHeaderType(file_type)) {
    end = file_header::kDataLength + 2;
  }
  return end == 0 ? 0 : sector::kRecordData + static_cast<int64_t>(end);
}

}  // namespace

bool EntryFieldsPresent(const CartridgeImage& image, int64_t sector_offset, int file_type) {
  return image.length() >= sector_offset + EntryEnd(file_type);
}

void WriteCartridgeLine(TextSink& catalogue, std::string_view cartridge_name) {
  PrintText(catalogue, "NAME CARTRIDGE: ");
  PrintText(catalogue, "*");
  PrintText(catalogue, cartridge_name);
  PrintText(catalogue, "*");
  EndLine(catalogue);
  EndLine(catalogue);
}

void WriteFileEntry(TextSink& catalogue, const CartridgeImage& image, int64_t sector_offset,
                    int file_index, int file_type, std::string_view name) {
  // A header value shown in the catalogue: two bytes, low first, 0 to 65535.
  // A byte past the end of the image cannot be read.
  auto field = [&](size_t header_offset) {
    const std::optional<int> value =
        image.WordAt(sector_offset + sector::kRecordData + static_cast<int64_t>(header_offset));
    if (!value) Fail(error::kInvalidValue, location::kHeaderField);
    return *value;
  };
  static constexpr std::string_view kTypeTexts[] = {
      " :program: ", " :number array: ", " :character array: ", " :bytes: "};
  EndLine(catalogue);
  PrintNumber(catalogue, file_index);
  PrintText(catalogue, file_header::IsHeaderType(file_type) ? kTypeTexts[file_type]
                                                            : std::string_view(" :Data file :"));
  PrintText(catalogue, "*");
  PrintText(catalogue, name);
  PrintText(catalogue, "*");
  EndLine(catalogue);
  if (!file_header::IsHeaderType(file_type)) return;
  WriteDetail(catalogue, "lenght data block:", field(file_header::kDataLength));
  if (file_type == file_header::kProgram) {
    const int autostart = field(file_header::kAutostartLine);
    WriteDetail(catalogue, "autostart:", autostart,
                autostart >= file_header::kNoAutostart ? "(NO AUTOSTART)" : "");
    WriteDetail(catalogue, "lenght basic program:", field(file_header::kProgramLength));
  } else if (file_type == file_header::kBytes) {
    WriteDetail(catalogue, "start address:", field(file_header::kStartAddress));
  }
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

void WriteChangesLine(TextSink& screen, int changes) {
  PrintText(screen, "changes= ");
  PrintNumber(screen, changes);
  EndLine(screen);
}

void WriteDataFileLength(TextSink& catalogue, int64_t size) {
  PrintText(catalogue, "                lenght of Datafile: ");
  PrintNumber(catalogue, size);
  EndLine(catalogue);
}

void WriteNoTapeLine(TextSink& sink, TapeRefusal refusal) {
  PrintText(sink, refusal == TapeRefusal::kTooLong ? "  no tape: too long for one tape block"
                                                   : "  no tape: file header cut short");
  EndLine(sink);
}

}  // namespace kestrel

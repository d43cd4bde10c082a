#include "cartridge/scan_cartridge.h"

#include <string>

#include "cartridge/file_extraction.h"
#include "platform/failure.h"
#include "console/line_input.h"
#include "platform/number_text.h"
#include "platform/program_location.h"
#include "platform/text_sink.h"
#include "platform/work_directory.h"

namespace kestrel {
namespace {

// The scan ends silently once a file has been handled in a sector that starts
// past this position: only images longer than a standard one reach it.
constexpr int64_t kScanLimit = kStandardImageLength;

// A header value shown in the catalogue: two bytes, low first, 0 to 65535. A
// byte past the end of the image cannot be read.
int HeaderValue(const CartridgeImage& image, int64_t position) {
  const std::optional<int> value = image.WordAt(position);
  if (!value) Fail(error::kInvalidValue, location::kHeaderField);
  return *value;
}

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

void WriteCatalogueEntry(RunState& run, int file_index, int file_type, std::string_view name,
                         int64_t sector_offset) {
  TextSink& catalogue = run.catalogue;
  const CartridgeImage& image = run.image;
  auto field = [&](int64_t header_offset) {
    return HeaderValue(image, sector_offset + sector::kRecordData + header_offset);
  };
  static constexpr std::string_view kTypeTexts[] = {
      " :program: ", " :number array: ", " :character array: ", " :bytes: "};
  EndLine(catalogue);
  PrintNumber(catalogue, file_index);
  PrintText(catalogue, file_type <= 3 ? kTypeTexts[file_type] : " :Data file :");
  PrintText(catalogue, "*");
  PrintText(catalogue, name);
  PrintText(catalogue, "*");
  EndLine(catalogue);
  if (file_type > 3) return;
  WriteDetail(catalogue, "lenght data block:", field(file_header::kDataLength));
  if (file_type == 0) {
    const int autostart = field(file_header::kAutostartLine);
    WriteDetail(catalogue, "autostart:", autostart, autostart >= 32768 ? "(NO AUTOSTART)" : "");
    WriteDetail(catalogue, "lenght basic program:", field(file_header::kProgramLength));
  } else if (file_type == 3) {
    WriteDetail(catalogue, "start address:", field(file_header::kStartAddress));
  }
}

[[noreturn]] void Finish(RunState& run) {
  TextSink& screen = run.console.sink();
  run.CloseStreams();
  EndLine(screen);
  if (run.mode == RunMode::kCatalogue) {
    run.directory.Leave(location::kLeaveWorkDirectory);
    run.directory.RemoveTree(kWorkDirectoryName);
    EndLine(screen);
  }
  PrintText(screen, "DONE!");
  EndLine(screen);
  ReadLine(run.console, "").TakeNumberItem();
  EndProgram();
}

}  // namespace

void ScanCartridge(RunState& run) {
  const CartridgeImage& image = run.image;
  TextSink& screen = run.console.sink();
  TextSink& catalogue = run.catalogue;

  PrintText(catalogue, "NAME CARTRIDGE: ");
  PrintText(catalogue, "*");
  PrintText(catalogue, image.BytesAt(sector::kCartridgeName, sector::kNameLength));
  PrintText(catalogue, "*");
  EndLine(catalogue);
  EndLine(catalogue);

  int file_index = 0;
  for (int64_t offset = 0;; offset += kSectorSize) {
    // The scan ends when byte 18 of the sector is the image's last byte or
    // lies beyond it.
    if (image.length() <= offset + sector::kRecordLength + 2) Finish(run);
    const int record_length = *image.WordAt(offset + sector::kRecordLength);
    if (record_length == 0) continue;                                  // a free sector
    if (*image.ByteAt(offset + sector::kRecordNumber) != 0) continue;  // a later record
    const std::string_view name = image.BytesAt(offset + sector::kRecordName, sector::kNameLength);
    if (image.length() <= offset + sector::kRecordName + sector::kNameLength) {
      // The name is cut off by the end of the image.
      PrintText(screen, "FINE");
      EndLine(screen);
      EndProgram();
    }

    ++file_index;
    PrintText(screen, "name ");
    PrintText(screen, NumberText(file_index));
    PrintText(screen, ": ");
    PrintText(screen, name);
    EndLine(screen);

    BeginExtraction(run, file_index, offset, record_length);
    // A type byte that is the image's last byte ends the program silently.
    if (image.length() <= offset + sector::kRecordData + 1) EndProgram();
    const int file_type = *image.ByteAt(offset + sector::kRecordData);
    WriteCatalogueEntry(run, file_index, file_type, name, offset);

    const bool program_flag = file_type == 0;
    const bool data_file_flag = file_type > 3;
    ExtractFile(run, name, file_index, program_flag, data_file_flag);

    if (offset + kSectorSize > kScanLimit) EndProgram();
  }
}

}  // namespace kestrel

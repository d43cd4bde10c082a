#include "cartridge/file_extraction.h"

#include "platform/number_text.h"
#include "platform/program_location.h"
#include "syntax/strip_microdrive_syntax.h"
#include "tape/convert_extracted_file.h"

namespace kestrel {
namespace {

// Sector i holds record `number` of the file called `name` when its length is
// not 0 and its number and name match. Bytes the image does not hold count as
// no record, so a short image is searched as far as it goes.
bool HoldsRecord(const CartridgeImage& image, int64_t sector_offset, int number,
                 std::string_view name) {
  const std::optional<int> length = image.WordAt(sector_offset + sector::kRecordLength);
  if (!length || *length == 0) return false;
  const auto record_number = image.ByteAt(sector_offset + sector::kRecordNumber);
  if (!record_number || *record_number != number) return false;
  return image.BytesAt(sector_offset + sector::kRecordName, sector::kNameLength) == name;
}

}  // namespace

std::string ExtractedFileName(int file_index) { return "FILE" + NumberText(file_index) + ".txt"; }

void BeginExtraction(RunState& run, int file_index, int64_t sector_offset, int record_length) {
  run.extracted.Close();
  // Created empty: nothing of an older file of the same name can remain.
  run.extracted =
      run.directory.CreateByteFile(ExtractedFileName(file_index), location::kExtractedFile);
  run.extracted.WriteBytes(run.image.BytesAt(sector_offset + sector::kRecordData, record_length));
}

void ExtractFile(RunState& run, std::string_view record_name, int file_index, bool program_flag,
                 bool data_file_flag) {
  if (run.mode == RunMode::kCatalogue) return;
  const CartridgeImage& image = run.image;
  // Passes over sectors 0 to 253 in ascending order, each taking the records
  // it meets in sequence, until a pass finds nothing. A record lying before
  // its predecessor is found by a later pass; a missing number ends the file.
  int appended = 0;
  for (bool found = true; found;) {
    found = false;
    for (int64_t sector = 0; sector < kSectorCount; ++sector) {
      const int64_t offset = sector * kSectorSize;
      if (offset >= image.length()) break;
      if (!HoldsRecord(image, offset, appended + 1, record_name)) continue;
      found = true;
      run.extracted.WriteBytes(image.BytesAt(offset + sector::kRecordData,
                                             *image.WordAt(offset + sector::kRecordLength)));
      ++appended;
    }
  }
  run.extracted.Close();

  const std::string name = ExtractedFileName(file_index);
  if (run.mode == RunMode::kConvertStripped && program_flag) {
    StripMicrodriveSyntax(run.directory, run.console.sink(), run.catalogue, name);
  }
  TapeConversion conversion{run.directory, run.catalogue, run.combined_tape, run.extracted,
                            run.scratch};
  ConvertExtractedFile(conversion, name, data_file_flag, record_name, file_index);
}

}  // namespace kestrel

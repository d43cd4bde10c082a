/*
 * Scans every sector of a raw image for records carrying one name. It keeps the sectors whose
 * verdict is kUsed or kDamagedData, then works out from the record numbers seen which are missing
 * and which exist only in damaged copies. FileSectorNotes turns those two lists into quoted lines,
 * missing records first.
 */
#include "cartridge/file_sectors.h"

#include <algorithm>
#include <optional>

#include "cartridge/sector.h"
#include "words/quoted_name.h"

namespace kestrel {

FileSectors FindFileSectors(std::string_view image, std::string_view name) {
  FileSectors file;
  std::vector<bool> found(kMaxRecordNumber + 1, false);
  std::vector<bool> sound(kMaxRecordNumber + 1, false);
  std::optional<int> last;
  const int count = SectorsIn(image);
  for (int index = 0; index < count; ++index) {
    const std::string_view sector = SectorAt(image, index);
    const SectorVerdict verdict = JudgeSector(sector);
    // Any other verdict is skipped, so a free sector, or one whose header or descriptor fails,
    // never joins the file.
    if (verdict != SectorVerdict::kUsed && verdict != SectorVerdict::kDamagedData) continue;
    const RecordDescriptor record = *DecodeDescriptor(sector);
    if (record.name != name) continue;
    file.sectors.push_back(index);
    const auto number = static_cast<size_t>(record.number);
    found[number] = true;
    if (verdict == SectorVerdict::kUsed) sound[number] = true;
    // Of several records flagged as ending the file, the lowest number wins: with records 3 and 5
    // both flagged, last is 3.
    if (record.EndsFile()) last = std::min(last.value_or(record.number), record.number);
  }
  if (!file.found()) return file;
  int highest = 0;
  for (int number = 0; number <= kMaxRecordNumber; ++number) {
    if (found[static_cast<size_t>(number)]) highest = number;
  }
  // Without an end-of-file record the check runs one past the highest found, capped at
  // kMaxRecordNumber: records 0 to 2 found give an end of 3, so record 3 is reported missing.
  const int end = last.value_or(std::min(highest + 1, kMaxRecordNumber));
  for (int number = 0; number <= end; ++number) {
    const auto at = static_cast<size_t>(number);
    if (!found[at]) {
      file.missing_records.push_back(number);
    } else if (!sound[at]) {
      file.damaged_records.push_back(number);
    }
  }
  return file;
}

std::vector<std::string> FileSectorNotes(std::string_view name, const FileSectors& file) {
  std::vector<std::string> notes;
  const std::string shown = QuotedName(name);
  for (const int number : file.missing_records) {
    notes.push_back(shown + ": incomplete, record " + std::to_string(number) + " not found");
  }
  for (const int number : file.damaged_records) {
    notes.push_back(shown + ": damaged, record " + std::to_string(number) + " fails its checksum");
  }
  return notes;
}

}  // namespace kestrel

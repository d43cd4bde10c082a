/*
 * Turns the scan's events into lines on the text sink. Only the name line prints the file index;
 * the other events ignore it and hand the rest to the shared line writers.
 */
#include "console/screen_reporter.h"

#include "cartridge/catalogue_writer.h"
#include "print/number_text.h"

namespace kestrel {

void ScreenReporter::FileFound(int file_index, std::string_view name) {
  PrintText(screen_, "name ");
  PrintText(screen_, NumberText(file_index));
  PrintText(screen_, ": ");
  PrintText(screen_, name);
  EndLine(screen_);
}

void ScreenReporter::FileIncomplete(int, int missing_record) {
  WriteIncompleteLine(screen_, missing_record);
}

void ScreenReporter::RecordDamaged(int, int record) { WriteDamagedRecordLine(screen_, record); }

void ScreenReporter::FormsRewritten(int, int count) {
  PrintText(screen_, "changes= ");
  PrintNumber(screen_, count);
  EndLine(screen_);
}

void ScreenReporter::FileWithoutTape(int, TapeRefusal refusal) {
  WriteNoTapeLine(screen_, refusal);
}

}  // namespace kestrel

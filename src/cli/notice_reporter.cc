/*
 * Collects a scan's callbacks about a cartridge's files into counts for the closing summary and
 * into message lines. FileFound stores each file's name under its index, counted from 1. Every
 * other callback names the file through FilePrefix, so a file must be found before anything is
 * reported of it.
 */
#include "cli/notice_reporter.h"

#include "words/quoted_name.h"

namespace kestrel {

std::string NoticeReporter::FilePrefix(int file_index) const {
  return image_ + ": file " + std::to_string(file_index) + " " +
         QuotedName(names_[static_cast<size_t>(file_index - 1)]) + ": ";
}

void NoticeReporter::FileFound(int file_index, std::string_view name) {
  // The list is cut or grown to `file_index`, so files are expected in order 1, 2, 3; a skipped
  // index leaves an empty name, and a lower one drops later names.
  names_.resize(static_cast<size_t>(file_index));
  names_.back() = std::string(name);
  tally_.files = file_index;
}

void NoticeReporter::FileIncomplete(int file_index, int missing_record) {
  ++tally_.incomplete_files;
  messages_ += FilePrefix(file_index) + "incomplete, record " + std::to_string(missing_record) +
               " not found\n";
}

void NoticeReporter::RecordDamaged(int file_index, int record) {
  ++tally_.damaged_records;
  messages_ += FilePrefix(file_index) + "damaged, record " + std::to_string(record) +
               " fails its checksum\n";
}

void NoticeReporter::FormsRewritten(int, int count) { tally_.forms_rewritten += count; }

void NoticeReporter::FileWithoutTape(int file_index, TapeRefusal refusal) {
  ++tally_.files_without_tape;
  messages_ +=
      FilePrefix(file_index) + "no tape (" +
      (refusal == TapeRefusal::kTooLong ? "too long for one tape block" : "file header cut short") +
      ")\n";
}

}  // namespace kestrel

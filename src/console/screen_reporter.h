// The scan's progress as the interactive program shows it: a "name n:" line
// for every file, the count of syntax changes, and the lines about files that
// are incomplete, hold damaged records or get no tape.
#ifndef KESTREL_CONSOLE_SCREEN_REPORTER_H_
#define KESTREL_CONSOLE_SCREEN_REPORTER_H_

#include "cartridge/scan_report.h"
#include "print/text_sink.h"

namespace kestrel {

class ScreenReporter : public ScanReporter {
 public:
  explicit ScreenReporter(TextSink& screen) : screen_(screen) {}
  void FileFound(int file_index, std::string_view name) override;
  void FileIncomplete(int file_index, int missing_record) override;
  void RecordDamaged(int file_index, int record) override;
  void FormsRewritten(int file_index, int count) override;
  void FileWithoutTape(int file_index, TapeRefusal refusal) override;

 private:
  TextSink& screen_;
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_SCREEN_REPORTER_H_

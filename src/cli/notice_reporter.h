// What the scan reports of a cartridge's files, kept for the command line:
// counts for the closing summary, and a message for every file that is
// incomplete, holds a damaged record or gets no tape, naming the image and
// the file.
#ifndef KESTREL_CLI_NOTICE_REPORTER_H_
#define KESTREL_CLI_NOTICE_REPORTER_H_

#include <string>
#include <vector>

#include "cartridge/scan_report.h"
#include "cli/run_tally.h"

namespace kestrel {

class NoticeReporter : public ScanReporter {
 public:
  explicit NoticeReporter(std::string image) : image_(std::move(image)) {}

  void FileFound(int file_index, std::string_view name) override;
  void FileIncomplete(int file_index, int missing_record) override;
  void RecordDamaged(int file_index, int record) override;
  void FormsRewritten(int file_index, int count) override;
  void FileWithoutTape(int file_index, TapeRefusal refusal) override;

  const RunTally& tally() const { return tally_; }
  // "games.mdr: file 2 "screen": incomplete, record 13 not found", each
  // ended by a line feed.
  const std::string& messages() const { return messages_; }

 private:
  std::string FilePrefix(int file_index) const;

  std::string image_;
  std::vector<std::string> names_;
  RunTally tally_;
  std::string messages_;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_NOTICE_REPORTER_H_

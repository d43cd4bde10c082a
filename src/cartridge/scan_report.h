// What the scan tells the face that drives it: the files it meets and what
// becomes of each, and how it ended. The core writes files and the catalogue;
// the face shows the user whatever it likes of these.
#ifndef KESTREL_CARTRIDGE_SCAN_REPORT_H_
#define KESTREL_CARTRIDGE_SCAN_REPORT_H_

#include <string_view>

#include "tape/tape_conversion.h"

namespace kestrel {

// How the scan of an image ended.
enum class ScanEnd {
  kFinished,      // the image was read to its end
  kNameCutShort,  // a file's name ran past the image's end
  kTypeCutShort,  // a file's type byte lay past the image's end
  kPastStandard,  // a file started beyond the sectors of a standard image
  // A header field a file's catalogue entry shows lay past the image's end:
  // the entry stops at it, and the file keeps its record 0.
  kHeaderCutShort,
};

class ScanReporter {
 public:
  virtual ~ScanReporter() = default;
  // A sector holding record 0 starts file `file_index`, named `name`.
  virtual void FileFound(int file_index, std::string_view name) = 0;
  // The file ended before `missing_record` could be found.
  virtual void FileIncomplete(int file_index, int missing_record) = 0;
  // Record `record` of the file was taken from a damaged copy: no sound one
  // exists (for record 0, its own sector is damaged).
  virtual void RecordDamaged(int file_index, int record) = 0;
  // A program's microdrive forms were rewritten (choice of stripping only).
  virtual void FormsRewritten(int file_index, int count) = 0;
  // The file gets no tape image.
  virtual void FileWithoutTape(int file_index, TapeRefusal refusal) = 0;
};

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_SCAN_REPORT_H_

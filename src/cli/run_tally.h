// What a command-line run found, cartridge by cartridge and added up over the
// batch, and the closing summary line made of it.
#ifndef KESTREL_CLI_RUN_TALLY_H_
#define KESTREL_CLI_RUN_TALLY_H_

#include <string>

namespace kestrel {

struct RunTally {
  int cartridges = 0;
  int failed = 0;  // cartridges that could not be read, scanned or written
  int files = 0;
  int forms_rewritten = 0;
  int incomplete_files = 0;
  int files_without_tape = 0;
  int damaged_records = 0;  // records a conversion took from a damaged copy
  int damaged_sectors = 0;

  RunTally& operator+=(const RunTally& other);
  // Whether a run with these findings ends with status 0: nothing failed,
  // no file is incomplete or without a tape, no record was taken from a
  // damaged copy, no sector is damaged.
  bool Sound() const {
    return failed == 0 && incomplete_files == 0 && files_without_tape == 0 &&
           damaged_records == 0 && damaged_sectors == 0;
  }
};

enum class SummaryKind { kConvert, kConvertStripped, kCatalogue, kCheck };

// "kestrel: 3 cartridges, 45 files, 1 incomplete file, 2 damaged records,
// 0 files without a tape, 1 failed": the counts that matter to the command.
std::string SummaryLine(const RunTally& tally, SummaryKind kind);

}  // namespace kestrel

#endif  // KESTREL_CLI_RUN_TALLY_H_

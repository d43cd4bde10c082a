/*
 * Adds up per-cartridge tallies and builds the closing summary. Each summary kind adds only the
 * counts its command cares about, and the failed count always ends the line.
 */
#include "cli/run_tally.h"

#include "words/plural.h"

namespace kestrel {

// Every field is summed here, so a field added to RunTally has to be added here as well or it will
// be dropped from batch totals.
RunTally& RunTally::operator+=(const RunTally& other) {
  cartridges += other.cartridges;
  failed += other.failed;
  files += other.files;
  forms_rewritten += other.forms_rewritten;
  incomplete_files += other.incomplete_files;
  files_without_tape += other.files_without_tape;
  damaged_records += other.damaged_records;
  damaged_sectors += other.damaged_sectors;
  return *this;
}

std::string SummaryLine(const RunTally& tally, SummaryKind kind) {
  std::string line = "kestrel: " + Plural(tally.cartridges, "cartridge", "cartridges") + ", " +
                     Plural(tally.files, "file", "files");
  switch (kind) {
    // The stripped-conversion line is the conversion line with the rewritten forms put first; it
    // falls through to add the same three counts.
    case SummaryKind::kConvertStripped:
      line += ", " + Plural(tally.forms_rewritten, "form rewritten", "forms rewritten");
      [[fallthrough]];
    case SummaryKind::kConvert:
      line += ", " + Plural(tally.incomplete_files, "incomplete file", "incomplete files") + ", " +
              Plural(tally.damaged_records, "damaged record", "damaged records") + ", " +
              Plural(tally.files_without_tape, "file without a tape", "files without a tape");
      break;
    case SummaryKind::kCheck:
      line += ", " + Plural(tally.damaged_sectors, "damaged sector", "damaged sectors") + ", " +
              Plural(tally.incomplete_files, "incomplete file", "incomplete files");
      break;
    case SummaryKind::kCatalogue:
      break;
  }
  // failed is written as a bare number, not through Plural, giving "1 failed" and "0 failed"
  // alike.
  return line + ", " + std::to_string(tally.failed) + " failed";
}

}  // namespace kestrel

#include "cli/run_tally.h"

namespace kestrel {
namespace {

std::string Count(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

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
  std::string line = "kestrel: " + Count(tally.cartridges, "cartridge", "cartridges") + ", " +
                     Count(tally.files, "file", "files");
  switch (kind) {
    case SummaryKind::kConvertStripped:
      line += ", " + Count(tally.forms_rewritten, "form rewritten", "forms rewritten");
      [[fallthrough]];
    case SummaryKind::kConvert:
      line += ", " + Count(tally.incomplete_files, "incomplete file", "incomplete files") + ", " +
              Count(tally.damaged_records, "damaged record", "damaged records") + ", " +
              Count(tally.files_without_tape, "file without a tape", "files without a tape");
      break;
    case SummaryKind::kCheck:
      line += ", " + Count(tally.damaged_sectors, "damaged sector", "damaged sectors") + ", " +
              Count(tally.incomplete_files, "incomplete file", "incomplete files");
      break;
    case SummaryKind::kCatalogue:
      break;
  }
  return line + ", " + std::to_string(tally.failed) + " failed";
}

}  // namespace kestrel

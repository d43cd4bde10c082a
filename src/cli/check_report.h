// A cartridge's integrity check as the "check" command reports it: a text
// report for people, and the same facts as JSON for programs.
//
// Text report (sector numbers are positions in the image, 0 first):
//   games.mdr
//     image: 254 sectors, write-protect byte 0 (not write-protected)
//     cartridge name: "GAMES"
//     sectors: 119 used, 133 free, 0 formatting marks, 2 damaged
//       used: 0-16, 18-98, 100-119, 125
//       free: 120-124, 126-253
//       damaged sector 17 (number 237): header checksum fails
//       damaged sector 99 (number 155): the descriptor claims 600 bytes
//     files: 2
//       1 "run": program, 1234 bytes, sector 0, records 3 of 3, complete
//       2 "screen": bytes, 6912 bytes, sector 4, records 13 of 14, incomplete
//         missing records: 13
//         records without a sound copy: 4
//         duplicate copies: record 0 (2 copies), record 5 (3 copies)
//     totals: 119 used, 133 free, 2 bad sectors, 68096 free bytes
#ifndef KESTREL_CLI_CHECK_REPORT_H_
#define KESTREL_CLI_CHECK_REPORT_H_

#include <optional>
#include <string>
#include <vector>

#include "cartridge/cartridge_check.h"
#include "cli/problem.h"
#include "cli/run_tally.h"

namespace kestrel {

// A file's kind by its type byte: "program", "number array", "character
// array", "bytes" or "data file".
std::string FileKind(int type);

std::string CheckReportText(const std::string& image, const CartridgeCheck& check);

// One cartridge of a run: its check, or what kept it from being checked.
struct CheckedImage {
  std::string image;
  std::optional<CartridgeCheck> check;
  Problem problem;  // when there is no check
};

// The JSON document of a run: {"cartridges": [...], "summary": {"cartridges",
// "failed", "files", "damaged_sectors", "incomplete_files"}}, each cartridge
// {"image", "error"} or its report:
// {"image", "sector_count", "write_protect_byte", "write_protected",
//  "cartridge_name", "sectors": {"used", "free", "formatting_marks",
//  "damaged": [{"sector", "number", "failing": ["header" | "descriptor" |
//  "length" | "data"], "claimed_length" with "length"}]}, "files": [{"number", "sector", "name",
//  "name_bytes", "kind", "type", "length", "records_expected", "records_found", "missing_records",
//  "complete", "records_without_sound_copy", "duplicate_copies": [{"record",
//  "copies"}]}], "totals": {"used", "free", "bad", "free_bytes"}}. Names are
// shown as in the text report; "name_bytes" holds a name's bytes as numbers.
// Names that are not UTF-8 show U+FFFD for the bytes that are not.
std::string CheckDocumentJson(const std::vector<CheckedImage>& images, const RunTally& tally);

}  // namespace kestrel

#endif  // KESTREL_CLI_CHECK_REPORT_H_

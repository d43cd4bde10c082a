// A merge of dumps as the "merge" command reports it: a text report for
// people, and the same facts as JSON for programs. Dumps are numbered from
// 1 in the order given; sector numbers are the ones in the sector headers.
//
// Text report:
//   best.mdr: 3 dumps of "games" merged, 254 sectors, 1 unresolved
//     dump 1 a.mdr: 250 sound, 2 damaged, 2 missing, 1 unreadable header
//       sound: 1-2, 5-16, 18-98, 100-254
//       damaged: 17, 99
//       missing: 3-4
//     dump 2 b.mdr: ...
//     taken from dump 1 a.mdr: 1-2, 5-16, 18-254
//     taken from dump 2 b.mdr: 3-4, 17
//     disagreement on sector 40: taken as dumps 1, 3 hold it; dump 2 holds another version
//     unresolved sector 99 (dump 1's copy): record 3 of file 2 "screen"
//     files: 2
//       1 "run": complete before, complete after
//       2 "screen": incomplete before, complete (records without a sound copy: 3) after
// "before" is the first dump's catalogue, "after" the merged image's; a file
// missing from one is "absent" there and numbered by the other.
#ifndef KESTREL_CLI_MERGE_REPORT_H_
#define KESTREL_CLI_MERGE_REPORT_H_

#include <string>
#include <vector>

#include "cartridge/merge_dumps.h"

namespace kestrel {

std::string MergeReportText(const std::string& output, const std::vector<std::string>& dumps,
                            const MergedDumps& merged);

// {"image", "cartridge_name", "sector_count", "write_protect_byte",
//  "dumps": [{"dump", "image", "sound", "damaged", "missing",
//             "unreadable_headers"}],
//  "sectors": [{"number", "dump", "sound"}] in image order,
//  "disagreements": [{"number", "versions": [[dump...]...]}], the first taken,
//  "unresolved": [{"number", "dump", "file": {"number", "name", "name_bytes"}
//                  or null, "record"}],
//  "files": [{"name", "name_bytes", "before": {"number", "complete",
//             "records_without_sound_copy"} or null,
//             "after": the same}],
//  "summary": {"sectors", "unresolved", "disagreements",
//              "incomplete_files_before", "incomplete_files_after"}}
// Dumps are numbered from 1; names are shown as in the text report.
std::string MergeReportJson(const std::string& output, const std::vector<std::string>& dumps,
                            const MergedDumps& merged);

}  // namespace kestrel

#endif  // KESTREL_CLI_MERGE_REPORT_H_

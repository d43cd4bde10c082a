// Several dumps of one decaying cartridge merged into the best image they
// hold together. Each read of an old cartridge fails in other places, and
// every sector carries checksums, so a sound copy of a sector is known when
// it is seen; the merge takes, for every sector number, the best copy any
// dump holds.
//
// The rules, in the order they apply:
//   - A dump's sectors are known by the sector number in their header (byte
//     1), read only where the header checksum holds: dumps start at any point
//     of the tape loop, so positions say nothing. Where a dump holds a number
//     twice, its best copy stands for it (sound before a sound header and
//     descriptor, before a sound header alone; the first of equals).
//   - A dump's cartridge name is the one most of its sound headers carry; the
//     cartridge's is the one most dumps carry (the first dump's among equals).
//     A dump of another name refuses the merge, as does a set of dumps none of
//     whose headers holds.
//   - A copy is sound when its header checksum holds and `check` finds no
//     damage in it (JudgeSector): a free sector's data is never read, so its
//     stale bytes do not count. A sound copy wins. Where sound copies differ
//     (in the header and descriptor, and in the data of a used sector), the
//     version most dumps hold wins, the first dump's among equals, and the
//     disagreement is reported.
//   - With no sound copy the sector number is unresolved. The copy taken is
//     the one whose header and descriptor hold and whose data (bytes 30-542)
//     matches the other copies in most bytes; failing that, the first dump's
//     that holds the number.
//   - The image lays the sectors out in the first dump's order. A number the
//     first dump lacks follows the number it follows on the loop in the first
//     dump that holds it. Numbers no dump holds are left out, so the image
//     may have fewer than 254 sectors.
//   - The write-protect byte is the first dump's (0 when it has none): the
//     first dump is the one the user names as the cartridge's own.
#ifndef KESTREL_CARTRIDGE_MERGE_DUMPS_H_
#define KESTREL_CARTRIDGE_MERGE_DUMPS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// What one dump holds, by sector number, each list ascending. A number is
// missing from a dump when another dump holds it and this one has no sector
// of it whose header checksum holds.
struct DumpSectors {
  std::optional<std::string> cartridge_name;  // 10 bytes; none when no header holds
  std::vector<int> sound;
  std::vector<int> damaged;
  std::vector<int> missing;
  int unreadable_headers = 0;  // sectors whose number cannot be read
};

// A sector of the merged image, in image order.
struct MergedSector {
  int number = 0;
  int dump = 0;  // the dump whose copy was taken, 0 first
  bool sound = false;
};

// Sound copies of one sector number that differ.
struct SectorDisagreement {
  int number = 0;
  // The dumps holding each version, each list ascending; the version taken
  // first, then by how many dumps hold it.
  std::vector<std::vector<int>> versions;
};

// A sector number with no sound copy in any dump.
struct UnresolvedSector {
  int number = 0;
  int dump = 0;  // the dump whose copy was taken
  // The record the copy taken holds, where its header and descriptor hold
  // and it claims 1 to 512 bytes: the file's 10-byte name and the record
  // number. Nothing where no dump's descriptor can be trusted.
  std::optional<std::string> file_name;
  int record = 0;
  // The file's number in the merged image's catalogue, where it is there.
  std::optional<int> file_index;
};

// A file of the first dump's catalogue or the merged image's, matched by
// name (the second of two files of one name with the second): its number
// in each catalogue, whether it is complete there (FileCheck::complete) and
// the records taken from a copy the Interface 1 would not read.
struct FileOutcome {
  std::string name;  // the 10 bytes of its record name
  std::optional<int> index_before;
  bool complete_before = false;
  std::vector<int> unsound_before;
  std::optional<int> index_after;
  bool complete_after = false;
  std::vector<int> unsound_after;
};

enum class MergeRefusal {
  kNone,
  kOtherCartridge,  // a dump's cartridge name is not the others'
  kNoSectors,       // no header checksum holds in any dump
};

struct MergedDumps {
  MergeRefusal refusal = MergeRefusal::kNone;
  int other_dump = 0;          // with kOtherCartridge: the first dump of another name
  std::string cartridge_name;  // 10 bytes: the name most dumps carry
  std::string image;           // sectors and the write-protect byte; empty when refused
  std::vector<DumpSectors> dumps;
  std::vector<MergedSector> sectors;
  std::vector<SectorDisagreement> disagreements;  // by sector number
  std::vector<UnresolvedSector> unresolved;       // by sector number
  std::vector<FileOutcome> files;  // the merged image's files, then the rest of the first dump's

  bool refused() const { return refusal != MergeRefusal::kNone; }
};

// Merges `dumps`, each the bytes of a cartridge image (whole sectors of 543
// bytes and the write-protect byte; a cut-off last sector is left out).
MergedDumps MergeDumps(const std::vector<std::string_view>& dumps);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_MERGE_DUMPS_H_

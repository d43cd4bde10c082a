// Where a file's records go on a cartridge, as the Interface 1 lays them out.
// After taking a record the Interface 1 needs the time of one sector before it
// can read again, so it writes a file's next record two sectors further along
// the tape loop, not in the next sector: read back in loop order, a file laid
// out so comes in one turn of the loop rather than a turn a record.
#ifndef KESTREL_CARTRIDGE_RECORD_LAYOUT_H_
#define KESTREL_CARTRIDGE_RECORD_LAYOUT_H_

#include <optional>
#include <vector>

namespace kestrel {

// Takes `records` positions from `free` (sector positions in image order, the
// order the sectors pass the head; true where a record may go) and returns
// them in record order: record 0 at the first free position, each next
// record at the first free position at least two further along the loop,
// wrapping round past the last position to the first. Nothing, and `free`
// as it was, when fewer than `records` positions are free.
std::optional<std::vector<int>> LayRecords(std::vector<bool>& free, int records);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_RECORD_LAYOUT_H_

// The sectors of one file, found by its name as the Interface 1 finds them
// when it erases a file: every sector whose header and record descriptor
// read sound and whose record carries the name, in whatever order and with
// whatever gaps the cartridge holds them. What the edits that free, rename
// or refuse a name work on.
#ifndef KESTREL_CARTRIDGE_FILE_SECTORS_H_
#define KESTREL_CARTRIDGE_FILE_SECTORS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct FileSectors {
  // The sectors, by place in the image: their header and descriptor
  // checksums hold and their record (length 1 to 512) is named so. A sector
  // whose data checksum fails is among them; one whose header or descriptor
  // fails is not, as the Interface 1 never reads it.
  std::vector<int> sectors;
  // Record numbers not found: those before the last (the lowest numbered
  // record carrying the end-of-file flag, else the highest found), and the
  // one after the highest when no record ends the file.
  std::vector<int> missing_records;
  // Record numbers found only in sectors whose data checksum fails.
  std::vector<int> damaged_records;

  bool found() const { return !sectors.empty(); }
};

// The sectors of the file named `name` (10 bytes, blank padded) in `image`,
// whole sectors and the write-protect byte.
FileSectors FindFileSectors(std::string_view image, std::string_view name);

// What a change to the file should tell of it, one line each, the name
// quoted: "\"game\": incomplete, record 2 not found", "\"game\": damaged,
// record 1 fails its checksum". None for a whole, sound file.
std::vector<std::string> FileSectorNotes(std::string_view name, const FileSectors& file);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_FILE_SECTORS_H_

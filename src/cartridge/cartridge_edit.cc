/*
 * Edits a cartridge image held as a string: it relabels it, sets a program's autostart line,
 * builds a blank formatted image, adds files, removes files and renames one. Most edits check
 * everything that could refuse them against the untouched input first, then copy it into the
 * CartridgeEdit and rewrite only the sectors concerned, listing each one written. Only the
 * checksums of the parts a change touches are resealed. AddFiles checks as it writes, so on
 * refusal it clears the image and sector list rather than return a half-made change.
 */
#include "cartridge/cartridge_edit.h"

#include <algorithm>
#include <span>

#include "bytes/little_endian.h"
#include "cartridge/file_sectors.h"
#include "cartridge/record_layout.h"
#include "cartridge/sector.h"
#include "tape/file_header.h"
#include "words/plural.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

// "sector 9 (number 5)", as check names a sector.
std::string SectorWords(std::string_view sector, int index) {
  // Byte sector::kSectorNumber is read unsigned, so a number of 0xFF shows as 255; `index` is the
  // place in the image, the number is the cartridge's own.
  return "sector " + std::to_string(index) + " (number " +
         std::to_string(static_cast<uint8_t>(sector[sector::kSectorNumber])) + ")";
}

// Puts a record in the free sector `sector`, as the Interface 1 writes one:
// everything after the header anew.
void PutRecord(std::span<char> sector, uint8_t flags, int number, std::string_view name,
               std::string_view data) {
  // Zeroing from the record flags to the end wipes the free sector's stale descriptor and data, so
  // a record shorter than 512 bytes is padded with zeros; the header before the flags is kept.
  std::fill(sector.begin() + sector::kRecordFlags, sector.end(), '\0');
  WriteRecord(sector, flags, number, name, data);
  // Sealing comes after WriteRecord, since both checksums cover the bytes it has just written.
  SealDescriptor(sector);
  SealData(sector);
}

}  // namespace

std::string CartridgeLabelProblem(std::string_view label) {
  // The length is counted in bytes, so a label of exactly 10 passes and 11 is refused.
  if (label.size() <= static_cast<size_t>(sector::kNameLength)) return "";
  return "a cartridge's name has at most 10 characters, \"" + std::string(label) + "\" has " +
         std::to_string(label.size());
}

CartridgeEdit RelabelCartridge(std::string_view image, std::string_view label) {
  CartridgeEdit edit;
  edit.problem = CartridgeLabelProblem(label);
  if (!edit.ok()) return edit;
  const int sectors = SectorsIn(image);
  // Every header checksum is tested before any byte is written, so one failing sector refuses the
  // whole relabel and leaves edit.image empty.
  for (int index = 0; index < sectors; ++index) {
    const std::string_view sector = SectorAt(image, index);
    if (!HeaderChecksumHolds(sector)) {
      edit.problem =
          SectorWords(sector, index) + " has a header checksum that fails; it is not rewritten";
      return edit;
    }
  }
  const std::string padded = PaddedName(label);
  edit.image = image;
  for (int index = 0; index < sectors; ++index) {
    const std::span<char> sector = SectorAt(edit.image, index);
    std::copy(padded.begin(), padded.end(), sector.begin() + sector::kCartridgeName);
    // Only the header's name bytes changed, so only the header checksum is made anew; descriptor
    // and data checksums stay as they were.
    SealHeader(sector);
    edit.sectors.push_back(index);
  }
  return edit;
}

CartridgeEdit SetAutostartLine(std::string_view image, std::string_view name,
                               std::optional<int> line) {
  CartridgeEdit edit;
  const std::string padded = PaddedName(name);
  const std::string shown = QuotedName(padded);
  // The line is checked before the name, so a bad line given with an unknown name reports the
  // line.
  if (line && (*line < 0 || *line > kMaxProgramLine)) {
    edit.problem = "line " + std::to_string(*line) + " for " + shown + " is out of range 0-" +
                   std::to_string(kMaxProgramLine);
    return edit;
  }
  if (name.size() > static_cast<size_t>(sector::kNameLength)) {
    edit.problem = "no file named " + QuotedName(name) + ": a name has at most 10 characters";
    return edit;
  }
  // Every record 0 of the name, as the catalogue finds files.
  std::vector<int> found;
  const int sectors = SectorsIn(image);
  for (int index = 0; index < sectors; ++index) {
    const std::optional<RecordDescriptor> record = DecodeDescriptor(SectorAt(image, index));
    // Several sectors may pass: each copy of record 0 of the exact padded name is collected.
    if (record && record->HoldsRecord() && record->number == 0 && record->name == padded) {
      found.push_back(index);
    }
  }
  if (found.empty()) {
    edit.problem = "no file named " + shown;
    return edit;
  }
  // All copies are judged before any is written, so one damaged copy, a non-program or a short
  // header refuses the change for every copy.
  for (const int index : found) {
    const std::string_view sector = SectorAt(image, index);
    if (JudgeSector(sector) != SectorVerdict::kUsed) {
      edit.problem = shown + " has record 0 in damaged " + SectorWords(sector, index) +
                     "; it is not rewritten";
      return edit;
    }
    const int type = static_cast<uint8_t>(sector[sector::kRecordData]);
    const RecordDescriptor record = *DecodeDescriptor(sector);
    if (type != file_header::kProgram) {
      edit.problem = shown + " is not a program";
      return edit;
    }
    // Bytes 7-8 of the 9-byte file header must lie inside record 0's data, so a record shorter
    // than the header is refused.
    if (record.length < static_cast<int>(file_header::kSize)) {
      edit.problem = shown + " has a file header cut short (" + std::to_string(record.length) +
                     " bytes in record 0)";
      return edit;
    }
  }
  edit.image = image;
  for (const int index : found) {
    const std::span<char> sector = SectorAt(edit.image, index);
    const std::span<char> header =
        sector.subspan(static_cast<size_t>(sector::kRecordData), file_header::kSize);
    // With no line, 0xFFFF is written low byte first as FF FF. Only the data area changes, so
    // SealData alone keeps the sector whole.
    little_endian::PutWord(header, file_header::kAutostartLine, line ? *line : 0xFFFF);
    SealData(sector);
    edit.sectors.push_back(index);
  }
  return edit;
}

std::string FormattedCartridge(std::string_view label, int sector_count) {
  const std::string padded = PaddedName(label);
  // For 10 sectors this is 10 × 543 + 1 = 5431 bytes, the last being the write-protect byte.
  std::string image(static_cast<size_t>(sector_count) * static_cast<size_t>(kSectorSize) + 1, '\0');
  for (int index = 0; index < sector_count; ++index) {
    const std::span<char> sector = SectorAt(image, index);
    // Sector numbers count down: index 0 gets `sector_count`, the last sector gets 1.
    WriteSectorHeader(sector, kFormattedHeaderFlag, sector_count - index, padded);
    SealSector(sector);
  }
  // The last byte, the write-protect flag, stays 0: the cartridge may be written.
  return image;
}

CartridgeEdit AddFiles(std::string_view image, const std::vector<CartridgeFile>& files) {
  CartridgeEdit edit;
  edit.image = image;
  const int count = SectorsIn(image);
  // The free map and the count `left` come from the input image; `left` drops by each file's
  // records and is used only in the message.
  std::vector<bool> free(static_cast<size_t>(count));
  int left = 0;
  for (int index = 0; index < count; ++index) {
    const bool is_free = JudgeSector(SectorAt(image, index)) == SectorVerdict::kFree;
    free[static_cast<size_t>(index)] = is_free;
    left += is_free ? 1 : 0;
  }
  for (const CartridgeFile& file : files) {
    const std::string shown = QuotedName(file.name);
    // The search runs over edit.image, which already holds the earlier files' records, so a name
    // repeated within `files` is refused too.
    if (const FileSectors there = FindFileSectors(edit.image, file.name); there.found()) {
      edit.problem = file.origin + ": a file named " + shown + " is already on the cartridge, in " +
                     SectorWords(SectorAt(std::string_view(edit.image), there.sectors.front()),
                                 there.sectors.front());
      break;
    }
    const int records = file.RecordCount();
    const std::optional<std::vector<int>> laid = LayRecords(free, records);
    if (!laid) {
      edit.problem = file.origin + ": no room for " + shown + ": it needs " +
                     Plural(records, "sector", "sectors") + " (" +
                     Plural(static_cast<int64_t>(file.bytes.size()), "byte", "bytes") +
                     "), the cartridge has " + Plural(left, "sector", "sectors") + " left (" +
                     Plural(left * sector::kDataAreaSize, "byte", "bytes") + ")";
      break;
    }
    left -= records;
    const std::string_view bytes = file.bytes;
    for (int number = 0; number < records; ++number) {
      const int index = (*laid)[static_cast<size_t>(number)];
      // Every record of a saved file carries the saved flag; only the last carries the end-of-file
      // flag.
      const bool last = number + 1 == records;
      const uint8_t flags =
          static_cast<uint8_t>((file.saved ? kSavedFileFlag : 0) | (last ? kEndOfFileFlag : 0));
      // Record n takes bytes n×512 onward: 1000 bytes give two records, the second 488 bytes long
      // with zeros after. An empty file gets one record with no data.
      PutRecord(
          SectorAt(edit.image, index), flags, number, file.name,
          bytes.substr(static_cast<size_t>(number) * sector::kDataAreaSize, sector::kDataAreaSize));
      edit.sectors.push_back(index);
    }
  }
  // Files before the refused one are already written into edit.image; clearing it and the sector
  // list makes a refusal leave nothing.
  if (!edit.ok()) {
    edit.image.clear();
    edit.sectors.clear();
  }
  return edit;
}

CartridgeEdit RemoveFiles(std::string_view image, const std::vector<std::string>& names) {
  CartridgeEdit edit;
  // Repeated names are dropped while order is kept, comparing the strings exactly as given.
  std::vector<std::string> chosen;
  for (const std::string& name : names) {
    if (std::find(chosen.begin(), chosen.end(), name) == chosen.end()) chosen.push_back(name);
  }
  std::vector<FileSectors> files;
  // Every name is looked up before any sector is written, so one unknown name refuses the whole
  // removal.
  for (const std::string& name : chosen) {
    files.push_back(FindFileSectors(image, name));
    if (!files.back().found()) {
      edit.problem = "no file named " + QuotedName(name);
      return edit;
    }
  }
  edit.image = image;
  for (size_t file = 0; file < chosen.size(); ++file) {
    for (const int index : files[file].sectors) {
      const std::span<char> sector = SectorAt(edit.image, index);
      // Flags and length 0 free the sector; the name, record number and data keep their bytes, so
      // only the descriptor checksum is resealed.
      sector[sector::kRecordFlags] = 0;
      little_endian::PutWord(sector, sector::kRecordLength, 0);
      SealDescriptor(sector);
      edit.sectors.push_back(index);
    }
    for (std::string& note : FileSectorNotes(chosen[file], files[file])) {
      edit.notes.push_back(std::move(note));
    }
  }
  return edit;
}

CartridgeEdit RenameFile(std::string_view image, std::string_view old_name,
                         std::string_view new_name) {
  CartridgeEdit edit;
  const FileSectors file = FindFileSectors(image, old_name);
  if (!file.found()) {
    edit.problem = "no file named " + QuotedName(old_name);
    return edit;
  }
  // Renaming a file to its own name is refused here, since the search for the new name finds that
  // same file.
  if (const FileSectors there = FindFileSectors(image, new_name); there.found()) {
    edit.problem = "a file named " + QuotedName(new_name) + " is already on the cartridge";
    return edit;
  }
  edit.image = image;
  for (const int index : file.sectors) {
    const std::span<char> sector = SectorAt(edit.image, index);
    // Only the descriptor holds the name, so the data checksum is left as it was, failing or not.
    WriteRecordName(sector, PaddedName(new_name));
    SealDescriptor(sector);
    edit.sectors.push_back(index);
  }
  edit.notes = FileSectorNotes(old_name, file);
  return edit;
}

}  // namespace kestrel

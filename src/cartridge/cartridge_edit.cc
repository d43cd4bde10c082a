#include "cartridge/cartridge_edit.h"

#include <algorithm>
#include <span>

#include "bytes/little_endian.h"
#include "cartridge/sector.h"
#include "tape/file_header.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

// The sectors an image of whole sectors and the write-protect byte holds.
int SectorsIn(std::string_view image) {
  return static_cast<int>(static_cast<int64_t>(image.size()) / kSectorSize);
}

std::string_view SectorOf(std::string_view image, int index) {
  return image.substr(static_cast<size_t>(index) * static_cast<size_t>(kSectorSize),
                      static_cast<size_t>(kSectorSize));
}

std::span<char> SectorOf(std::string& image, int index) {
  return std::span<char>(image).subspan(
      static_cast<size_t>(index) * static_cast<size_t>(kSectorSize),
      static_cast<size_t>(kSectorSize));
}

// "sector 9 (number 5)", as check names a sector.
std::string SectorWords(std::string_view sector, int index) {
  return "sector " + std::to_string(index) + " (number " +
         std::to_string(static_cast<uint8_t>(sector[sector::kSectorNumber])) + ")";
}

bool HeaderChecksumHolds(std::string_view sector) {
  return SectorChecksum(sector.substr(0, sector::kHeaderChecksum)) ==
         static_cast<uint8_t>(sector[sector::kHeaderChecksum]);
}

std::string PaddedName(std::string_view name) {
  std::string padded(name);
  padded.resize(sector::kNameLength, ' ');
  return padded;
}

std::string LabelProblem(std::string_view label) {
  if (label.size() <= static_cast<size_t>(sector::kNameLength)) return "";
  return "a cartridge's name has at most 10 characters, \"" + std::string(label) + "\" has " +
         std::to_string(label.size());
}

}  // namespace

CartridgeEdit RelabelCartridge(std::string_view image, std::string_view label) {
  CartridgeEdit edit;
  edit.problem = LabelProblem(label);
  if (!edit.ok()) return edit;
  const int sectors = SectorsIn(image);
  for (int index = 0; index < sectors; ++index) {
    const std::string_view sector = SectorOf(image, index);
    if (!HeaderChecksumHolds(sector)) {
      edit.problem =
          SectorWords(sector, index) + " has a header checksum that fails; it is not rewritten";
      return edit;
    }
  }
  const std::string padded = PaddedName(label);
  edit.image = image;
  for (int index = 0; index < sectors; ++index) {
    const std::span<char> sector = SectorOf(edit.image, index);
    std::copy(padded.begin(), padded.end(), sector.begin() + sector::kCartridgeName);
    sector[sector::kHeaderChecksum] =
        static_cast<char>(SectorChecksum(std::string_view(sector.data(), sector::kHeaderChecksum)));
    edit.sectors.push_back(index);
  }
  return edit;
}

CartridgeEdit SetAutostartLine(std::string_view image, std::string_view name,
                               std::optional<int> line) {
  CartridgeEdit edit;
  const std::string padded = PaddedName(name);
  const std::string shown = QuotedName(padded);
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
    const std::optional<RecordDescriptor> record = DecodeDescriptor(SectorOf(image, index));
    if (record && record->HoldsRecord() && record->number == 0 && record->name == padded) {
      found.push_back(index);
    }
  }
  if (found.empty()) {
    edit.problem = "no file named " + shown;
    return edit;
  }
  for (const int index : found) {
    const std::string_view sector = SectorOf(image, index);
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
    if (record.length < static_cast<int>(file_header::kSize)) {
      edit.problem = shown + " has a file header cut short (" + std::to_string(record.length) +
                     " bytes in record 0)";
      return edit;
    }
  }
  edit.image = image;
  for (const int index : found) {
    const std::span<char> sector = SectorOf(edit.image, index);
    const std::span<char> header =
        sector.subspan(static_cast<size_t>(sector::kRecordData), file_header::kSize);
    little_endian::PutWord(header, file_header::kAutostartLine, line ? *line : 0xFFFF);
    sector[sector::kDataChecksum] = static_cast<char>(SectorChecksum(
        std::string_view(sector.data() + sector::kRecordData, sector::kDataAreaSize)));
    edit.sectors.push_back(index);
  }
  return edit;
}

std::string FormattedCartridge(std::string_view label, int sector_count) {
  const std::string padded = PaddedName(label.substr(0, sector::kNameLength));
  std::string image(static_cast<size_t>(sector_count) * static_cast<size_t>(kSectorSize) + 1, '\0');
  for (int index = 0; index < sector_count; ++index) {
    const std::span<char> sector = SectorOf(image, index);
    WriteSectorHeader(sector, kFormattedHeaderFlag, sector_count - index, padded);
    SealSector(sector);
  }
  // The last byte, the write-protect flag, stays 0: the cartridge may be written.
  return image;
}

}  // namespace kestrel

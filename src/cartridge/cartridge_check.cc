#include "cartridge/cartridge_check.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "cartridge/gather_records.h"
#include "tape/file_header.h"

namespace kestrel {
namespace {

SectorCheck CheckSector(const CartridgeImage& image, int index) {
  const int64_t offset = index * kSectorSize;
  SectorCheck check;
  check.index = index;
  check.number = *image.ByteAt(offset + sector::kSectorNumber);
  check.verdict = image.Verdict(offset);
  check.record_length = image.DescriptorAt(offset)->length;
  return check;
}

SectorTotals CountTotals(const std::vector<SectorCheck>& sectors) {
  SectorTotals totals;
  for (const SectorCheck& sector : sectors) {
    if (sector.verdict == SectorVerdict::kUsed) {
      ++totals.used;
    } else if (sector.verdict == SectorVerdict::kFree) {
      ++totals.free;
    } else {
      ++totals.bad;
    }
  }
  totals.free_bytes = static_cast<int64_t>(totals.free) * sector::kDataAreaSize;
  return totals;
}

// A sector holding a record, as the census of a file's records sees it.
struct HeldRecord {
  int sector;
  int number;
  int length;
  std::string_view name;
  bool ends_file;
};

// How many sectors hold each record number of a file, and the lowest number
// among them whose record carries the end-of-file flag.
struct RecordCensus {
  std::array<int, kMaxRecordNumber + 1> copies{};
  std::optional<int> last_record;
};

// `named` holds every record of the file's name in the sectors searched;
// `first`, its record 0, is counted even where it lies beyond them.
RecordCensus TakeCensus(const std::vector<const HeldRecord*>& named, const HeldRecord& first) {
  RecordCensus census;
  auto count = [&](const HeldRecord& copy) {
    ++census.copies[static_cast<size_t>(copy.number)];
    if (copy.ends_file && (!census.last_record || copy.number < *census.last_record)) {
      census.last_record = copy.number;
    }
  };
  bool first_counted = false;
  for (const HeldRecord* copy : named) {
    count(*copy);
    first_counted = first_counted || copy->sector == first.sector;
  }
  if (!first_counted) count(first);
  return census;
}

// The records a file should have: up to its first last-record mark, or
// failing that as many as a saved file's header (`declared` data bytes, -1
// for a data file) needs.
std::optional<int> ExpectedRecords(const RecordCensus& census, int declared) {
  if (census.last_record) return *census.last_record + 1;
  if (declared < 0) return std::nullopt;
  const int bytes = static_cast<int>(file_header::kSize) + declared;
  return std::max(1, (bytes + kMaxRecordLength - 1) / kMaxRecordLength);
}

// The found, missing and duplicated record numbers below the expected count,
// or below the highest number found when that is not known.
void TallyRecords(const RecordCensus& census, FileCheck& file) {
  int limit = 0;
  if (file.records_expected) {
    limit = *file.records_expected;
  } else {
    for (int number = 0; number <= kMaxRecordNumber; ++number) {
      if (census.copies[static_cast<size_t>(number)] > 0) limit = number + 1;
    }
  }
  for (int number = 0; number < limit; ++number) {
    const int held = census.copies[static_cast<size_t>(number)];
    if (held == 0) {
      file.missing_records.push_back(number);
      continue;
    }
    ++file.records_found;
    if (held > 1) file.duplicates.push_back({number, held});
  }
}

FileCheck CheckFile(const CartridgeImage& image, const std::vector<const HeldRecord*>& named,
                    const HeldRecord& first, int index) {
  const int64_t first_offset = first.sector * kSectorSize;
  FileCheck file;
  file.index = index;
  file.sector = first.sector;
  file.name = std::string(first.name);
  file.type = *image.ByteAt(first_offset + sector::kRecordData);
  const bool data_file = !file_header::IsHeaderType(file.type);
  // The data length the catalogue shows, from record 0's (whole) sector.
  const int declared = data_file ? -1
                                 : *image.WordAt(first_offset + sector::kRecordData +
                                                 static_cast<int64_t>(file_header::kDataLength));

  const RecordCensus census = TakeCensus(named, first);
  file.records_expected = ExpectedRecords(census, declared);
  TallyRecords(census, file);

  // The census has read every descriptor the gathering would read.
  RecordHolders holders;
  for (const HeldRecord* copy : named) {
    if (copy->number != 0) holders[static_cast<size_t>(copy->number)].push_back(copy->sector);
  }
  const GatheredFile gathered = GatherRecords(image, first_offset, first.length, holders);
  file.complete = gathered.complete;
  file.records_without_sound_copy = gathered.damaged_records;
  file.length = data_file ? static_cast<int64_t>(gathered.bytes.size()) : int64_t{declared};
  return file;
}

}  // namespace

int CartridgeCheck::DamagedSectors() const {
  return static_cast<int>(std::count_if(sectors.begin(), sectors.end(),
                                        [](const SectorCheck& s) { return s.Damaged(); }));
}

int CartridgeCheck::IncompleteFiles() const {
  return static_cast<int>(
      std::count_if(files.begin(), files.end(), [](const FileCheck& f) { return !f.complete; }));
}

CartridgeCheck CheckCartridge(const CartridgeImage& image) {
  CartridgeCheck check;
  check.sector_count = static_cast<int>(image.length() / kSectorSize);
  check.write_protect_byte = image.ByteAt(check.sector_count * kSectorSize);
  if (check.sector_count > 0) {
    check.cartridge_name = std::string(image.BytesAt(sector::kCartridgeName, sector::kNameLength));
  }
  check.sectors.reserve(static_cast<size_t>(check.sector_count));
  for (int index = 0; index < check.sector_count; ++index) {
    check.sectors.push_back(CheckSector(image, index));
  }
  check.totals = CountTotals(check.sectors);

  // Every sector holding a record, in image order. The census of a file's
  // records looks where the extraction looks: the standard sectors.
  std::vector<HeldRecord> held;
  held.reserve(check.sectors.size());
  size_t searched = 0;  // the first records of `held`, in the standard sectors
  for (const SectorCheck& sector : check.sectors) {
    const int64_t offset = sector.index * kSectorSize;
    const std::optional<RecordDescriptor> record = image.RecordAt(offset);
    if (!record) continue;
    held.push_back(
        {sector.index, record->number, record->length, record->name, record->EndsFile()});
    if (sector.index < kSectorCount) searched = held.size();
    // The scan ends after the first file past the standard sectors.
    if (record->number == 0 && sector.index >= kSectorCount) break;
  }
  std::unordered_map<std::string_view, std::vector<const HeldRecord*>> by_name;
  for (size_t i = 0; i < searched; ++i) by_name[held[i].name].push_back(&held[i]);
  const std::vector<const HeldRecord*> none;
  for (const HeldRecord& first : held) {
    if (first.number != 0) continue;
    const auto named = by_name.find(first.name);
    check.files.push_back(CheckFile(image, named == by_name.end() ? none : named->second, first,
                                    static_cast<int>(check.files.size()) + 1));
  }
  return check;
}

}  // namespace kestrel

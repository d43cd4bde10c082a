#include "cartridge/cartridge_check.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "cartridge/gather_records.h"
#include "tape/file_header.h"

namespace kestrel {
namespace {

// Record numbers are one byte.
constexpr int kRecordNumbers = 256;

bool ChecksumHolds(std::string_view sector, int64_t first, int64_t checksum_at) {
  const auto span =
      sector.substr(static_cast<size_t>(first), static_cast<size_t>(checksum_at - first));
  return SectorChecksum(span) == static_cast<uint8_t>(sector[static_cast<size_t>(checksum_at)]);
}

SectorCheck CheckSector(const CartridgeImage& image, int index) {
  const int64_t offset = index * kSectorSize;
  const std::string_view sector = image.BytesAt(offset, kSectorSize);
  const auto byte = [&](int64_t at) {
    return static_cast<uint8_t>(sector[static_cast<size_t>(at)]);
  };
  SectorCheck check;
  check.index = index;
  check.number = byte(sector::kSectorNumber);
  const int length = byte(sector::kRecordLength) + 256 * byte(sector::kRecordLength + 1);
  if (length >= 1 && length <= kMaxRecordLength) {
    check.use = SectorUse::kUsed;
  } else {
    check.use = (byte(sector::kRecordFlags) & kEndOfFileFlag) != 0 ? SectorUse::kFormattingMark
                                                                   : SectorUse::kFree;
  }
  check.header_sound = ChecksumHolds(sector, sector::kHeaderFlag, sector::kHeaderChecksum);
  check.descriptor_sound = ChecksumHolds(sector, sector::kRecordFlags, sector::kRecordChecksum);
  check.data_sound = ChecksumHolds(sector, sector::kRecordData, sector::kDataChecksum);
  return check;
}

SectorTotals CountTotals(const std::vector<SectorCheck>& sectors) {
  SectorTotals totals;
  for (const SectorCheck& sector : sectors) {
    if (sector.Damaged() || sector.use == SectorUse::kFormattingMark) {
      ++totals.bad;
    } else if (sector.use == SectorUse::kUsed) {
      ++totals.used;
    } else {
      ++totals.free;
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
  bool sound;
  bool ends_file;
};

// The copies of each record number of one name, each list in image order.
using RecordCopies = std::array<std::vector<const HeldRecord*>, kRecordNumbers>;

// What the extraction gathers of a file: its size, its first bytes (where
// a saved file's data length lies) and whether the last record taken ends
// the file. Records 1, 2, ... are taken while their number is held. Where
// each is held once there is nothing to choose and the census tells it all;
// where one is held several times, which copy is taken is the extraction's
// own rule, so the file is gathered by the extraction itself.
struct Gathering {
  int64_t size = 0;
  std::string head;
  bool ends_file = false;
};

constexpr size_t kHeadSize = file_header::kDataLength + 2;

Gathering GatherAsExtraction(const CartridgeImage& image, const HeldRecord& first,
                             const RecordCopies& copies) {
  Gathering gathering;
  size_t last = 1;  // the first record number not held
  bool choices = false;
  for (; last < copies.size() && !copies[last].empty(); ++last) {
    choices = choices || copies[last].size() > 1;
  }
  if (choices) {
    const GatheredFile gathered =
        GatherRecords(image, first.sector * kSectorSize, first.length, first.name);
    gathering.size = static_cast<int64_t>(gathered.bytes.size());
    gathering.head = gathered.bytes.substr(0, kHeadSize);
    gathering.ends_file = gathered.ends_file;
    return gathering;
  }
  auto take = [&](const HeldRecord& record) {
    gathering.size += record.length;
    if (gathering.head.size() < kHeadSize) {
      gathering.head.append(image.BytesAt(record.sector * kSectorSize + sector::kRecordData,
                                          static_cast<int64_t>(kHeadSize - gathering.head.size())));
    }
    gathering.ends_file = record.ends_file;
  };
  take(first);
  for (size_t number = 1; number < last; ++number) take(*copies[number].front());
  return gathering;
}

// The extraction's judgement of the gathered file (see FileCheck::complete).
bool GatheredWhole(const Gathering& gathering, bool data_file) {
  if (data_file) return gathering.ends_file;
  if (gathering.head.size() < kHeadSize) return true;
  const int64_t declared = file_header::WordAt(gathering.head, file_header::kDataLength);
  const int64_t present = std::max<int64_t>(0, gathering.size - int64_t{file_header::kSize});
  return present >= declared;
}

// `named` holds every record of the file's name in the sectors searched.
FileCheck CheckFile(const CartridgeImage& image, const std::vector<const HeldRecord*>& named,
                    const HeldRecord& first, int index) {
  const std::string_view data =
      image.BytesAt(first.sector * kSectorSize + sector::kRecordData, first.length);
  FileCheck file;
  file.index = index;
  file.sector = first.sector;
  file.name = std::string(first.name);
  file.type = static_cast<uint8_t>(data[0]);
  const bool data_file = !file_header::IsHeaderType(file.type);

  RecordCopies copies;
  std::array<bool, kRecordNumbers> sound{};
  std::optional<int> last_record;
  auto count = [&](const HeldRecord& copy) {
    const auto number = static_cast<size_t>(copy.number);
    copies[number].push_back(&copy);
    sound[number] = sound[number] || copy.sound;
    if (copy.ends_file && (!last_record || copy.number < *last_record)) last_record = copy.number;
  };
  bool first_counted = false;
  for (const HeldRecord* copy : named) {
    count(*copy);
    first_counted = first_counted || copy->sector == first.sector;
  }
  if (!first_counted) count(first);  // a record 0 beyond the sectors searched

  const bool has_header = !data_file && data.size() >= file_header::kDataLength + 2;
  const int declared = has_header ? file_header::WordAt(data, file_header::kDataLength) : 0;
  if (last_record) {
    file.records_expected = *last_record + 1;
  } else if (has_header) {
    const int bytes = static_cast<int>(file_header::kSize) + declared;
    file.records_expected = std::max(1, (bytes + kMaxRecordLength - 1) / kMaxRecordLength);
  }
  int limit = 0;
  if (file.records_expected) {
    limit = *file.records_expected;
  } else {
    for (int number = 0; number < kRecordNumbers; ++number) {
      if (!copies[static_cast<size_t>(number)].empty()) limit = number + 1;
    }
  }
  for (int number = 0; number < limit; ++number) {
    const auto at = static_cast<size_t>(number);
    const int held = static_cast<int>(copies[at].size());
    if (held == 0) {
      file.missing_records.push_back(number);
      continue;
    }
    ++file.records_found;
    if (!sound[at]) file.records_without_sound_copy.push_back(number);
    if (held > 1) file.duplicates.push_back({number, held});
  }

  const Gathering gathering = GatherAsExtraction(image, first, copies);
  file.complete = GatheredWhole(gathering, data_file);
  if (has_header) {
    file.length = declared;
  } else if (data_file) {
    file.length = gathering.size;
  }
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
    if (sector.use != SectorUse::kUsed) continue;
    const int64_t offset = sector.index * kSectorSize;
    const RecordDescriptor record = *image.RecordAt(offset);
    const uint8_t flags = *image.ByteAt(offset + sector::kRecordFlags);
    held.push_back({sector.index, record.number, record.length, record.name, sector.RecordSound(),
                    (flags & kEndOfFileFlag) != 0});
    if (sector.index < kSectorCount) searched = held.size();
    // The scan ends after the first file past the standard sectors.
    if (record.number == 0 && sector.index >= kSectorCount) break;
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

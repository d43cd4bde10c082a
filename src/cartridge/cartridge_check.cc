#include "cartridge/cartridge_check.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "cartridge/file_header.h"
#include "cartridge/gather_records.h"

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
  std::string_view name;
  bool sound;
  bool ends_file;
};

// The extraction's judgement of the gathered file (see FileCheck::complete).
bool GatheredWhole(const GatheredFile& gathered, bool data_file) {
  if (data_file) return gathered.ends_file;
  const std::string_view bytes = gathered.bytes;
  if (bytes.size() < file_header::kDataLength + 2) return true;
  const size_t declared = static_cast<size_t>(file_header::WordAt(bytes, file_header::kDataLength));
  const size_t present = bytes.size() > file_header::kSize ? bytes.size() - file_header::kSize : 0;
  return present >= declared;
}

FileCheck CheckFile(const CartridgeImage& image, const std::vector<HeldRecord>& held,
                    const HeldRecord& first, int index) {
  const int64_t offset = first.sector * kSectorSize;
  const RecordDescriptor record = *image.RecordAt(offset);
  const std::string_view data = FirstRecordData(image, offset, record.length);
  FileCheck file;
  file.index = index;
  file.sector = first.sector;
  file.name = std::string(first.name);
  file.type = static_cast<uint8_t>(data[0]);
  const bool data_file = !file_header::IsHeaderType(file.type);

  std::array<int, kRecordNumbers> copies{};
  std::array<bool, kRecordNumbers> sound{};
  std::optional<int> last_record;
  auto count = [&](const HeldRecord& copy) {
    const auto number = static_cast<size_t>(copy.number);
    ++copies[number];
    sound[number] = sound[number] || copy.sound;
    if (copy.ends_file && (!last_record || copy.number < *last_record)) last_record = copy.number;
  };
  bool first_counted = false;
  for (const HeldRecord& copy : held) {
    if (copy.name != first.name) continue;
    count(copy);
    first_counted = first_counted || copy.sector == first.sector;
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
      if (copies[static_cast<size_t>(number)] > 0) limit = number + 1;
    }
  }
  for (int number = 0; number < limit; ++number) {
    const auto at = static_cast<size_t>(number);
    if (copies[at] == 0) {
      file.missing_records.push_back(number);
      continue;
    }
    ++file.records_found;
    if (!sound[at]) file.records_without_sound_copy.push_back(number);
    if (copies[at] > 1) file.duplicates.push_back({number, copies[at]});
  }

  const GatheredFile gathered = GatherRecords(image, offset, record.length, record.name);
  file.complete = GatheredWhole(gathered, data_file);
  if (has_header) {
    file.length = declared;
  } else if (data_file) {
    file.length = static_cast<int64_t>(gathered.bytes.size());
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
  std::vector<HeldRecord> record_zeros;
  for (const SectorCheck& sector : check.sectors) {
    if (sector.use != SectorUse::kUsed) continue;
    const int64_t offset = sector.index * kSectorSize;
    const RecordDescriptor record = *image.RecordAt(offset);
    const uint8_t flags = *image.ByteAt(offset + sector::kRecordFlags);
    const HeldRecord copy{sector.index, record.number, record.name, sector.RecordSound(),
                          (flags & kEndOfFileFlag) != 0};
    if (sector.index < kSectorCount) held.push_back(copy);
    if (record.number == 0) {
      record_zeros.push_back(copy);
      // The scan ends after the first file past the standard sectors.
      if (sector.index >= kSectorCount) break;
    }
  }
  for (const HeldRecord& first : record_zeros) {
    check.files.push_back(CheckFile(image, held, first, static_cast<int>(check.files.size()) + 1));
  }
  return check;
}

}  // namespace kestrel

/*
 * Builds a file's bytes from record 0's sector and the sectors holding records 1 upward.
 * FindRecordHolders lists, per record number, every standard sector whose descriptor carries the
 * file's name. GatherRecords walks the numbers from 1, picks one copy of each with ChooseCopy,
 * appends its data and notes copies that are not sound, stopping at the first number with no
 * holder. IsComplete then judges the result against record 0's header or the end-of-file flag.
 */
#include "cartridge/gather_records.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tape/file_header.h"

namespace kestrel {
namespace {

bool EndsFile(const CartridgeImage& image, int64_t sector_offset) {
  const std::optional<RecordDescriptor> descriptor = image.DescriptorAt(sector_offset);
  return descriptor && descriptor->EndsFile();
}

// Of the sectors holding one record (ascending), the one to take: the first
// sound copy; else the first at or after `from`, the sector after the one
// that gave the previous record, and failing that the first of all.
int ChooseCopy(const CartridgeImage& image, const std::vector<int>& sectors, int from) {
  for (const int sector : sectors) {
    // A sound copy wins wherever it lies, even before `from`.
    if (image.HoldsSoundRecord(sector * kSectorSize)) return sector;
  }
  for (const int sector : sectors) {
    // Among unsound copies the loop order decides: with copies in sectors 4 and 20 and `from` 10,
    // sector 20 is taken.
    if (sector >= from) return sector;
  }
  // Every copy lies before `from`, so the search wraps round to the first.
  return sectors.front();
}

bool IsComplete(const CartridgeImage& image, int64_t sector_offset, const GatheredFile& file) {
  const std::optional<uint8_t> type = image.ByteAt(sector_offset + sector::kRecordData);
  // With no type byte in the image nothing can be measured, so the file counts as whole.
  if (!type) return true;
  // A data file declares no length; only its last record's end-of-file flag shows it is whole.
  if (!file_header::IsHeaderType(*type)) return file.ends_file;
  const std::optional<int> declared = image.WordAt(sector_offset + sector::kRecordData +
                                                   static_cast<int64_t>(file_header::kDataLength));
  // Without the length there is no catalogue entry to measure against.
  if (!declared) return true;
  const int64_t size = static_cast<int64_t>(file.bytes.size());
  const int64_t header = static_cast<int64_t>(file_header::kSize);
  // The header bytes do not count toward the length: 109 bytes gathered meet a declared 100, while
  // 5 bytes gathered count as 0 rather than -4.
  return std::max<int64_t>(0, size - header) >= *declared;
}

// Reads every standard sector's descriptor for the records of `name`.
RecordHolders FindRecordHolders(const CartridgeImage& image, std::string_view name) {
  RecordHolders holders;
  for (int sector = 0; sector < kSectorCount; ++sector) {
    const int64_t offset = sector * kSectorSize;
    // The scan stops at the first sector that starts past the image; a partial last sector is
    // still read, and RecordAt drops it if its descriptor is cut off.
    if (offset >= image.length()) break;
    const std::optional<RecordDescriptor> record = image.RecordAt(offset);
    // Record 0 is left out because the caller supplies record 0's sector directly.
    if (record && record->number != 0 && record->name == name) {
      holders[static_cast<size_t>(record->number)].push_back(sector);
    }
  }
  return holders;
}

}  // namespace

std::string_view FirstRecordData(const CartridgeImage& image, int64_t sector_offset, int length) {
  return image.BytesAt(sector_offset + sector::kRecordData, length);
}

GatheredFile GatherRecords(const CartridgeImage& image, int64_t sector_offset, int length,
                           std::string_view name) {
  return GatherRecords(image, sector_offset, length, FindRecordHolders(image, name));
}

GatheredFile GatherRecords(const CartridgeImage& image, int64_t sector_offset, int length,
                           const RecordHolders& holders) {
  GatheredFile file;
  file.bytes.append(FirstRecordData(image, sector_offset, length));
  file.ends_file = EndsFile(image, sector_offset);
  // Record 0 is judged on its own sector alone, since no other copy of it is searched for.
  if (!image.HoldsSoundRecord(sector_offset)) file.damaged_records.push_back(0);

  int from = 0;
  int number = 1;
  for (; number <= kMaxRecordNumber; ++number) {
    const std::vector<int>& sectors = holders[static_cast<size_t>(number)];
    if (sectors.empty()) break;
    const int sector = ChooseCopy(image, sectors, from);
    const int64_t offset = sector * kSectorSize;
    // Holders found by FindRecordHolders all passed RecordAt, so the record is present here.
    const RecordDescriptor record = *image.RecordAt(offset);
    file.bytes.append(image.BytesAt(offset + sector::kRecordData, record.length));
    // Overwritten for each record taken, so in the end it reflects only the last one.
    file.ends_file = record.EndsFile();
    if (!image.HoldsSoundRecord(offset)) file.damaged_records.push_back(number);
    // The next record's search among unsound copies starts after this sector, following the order
    // in which the loop passes them.
    from = sector + 1;
  }
  // After the loop, number is the first record without a holder, or kMaxRecordNumber + 1 when
  // every number up to the limit was found.
  file.missing_record = number;
  file.complete = IsComplete(image, sector_offset, file);
  return file;
}

}  // namespace kestrel

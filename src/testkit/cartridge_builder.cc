/*
 * Produces .mdr images, and the file contents that go into them. CartridgeBuilder's chained
 * setters only store settings until Build runs. Build fixes hand-placed records to their sectors,
 * cuts the files into records and assigns them to the remaining sectors, in order or by a seeded
 * draw. WriteSector then lays out each sector, applies the overrides, seals it and optionally
 * damages it. Any inconsistency fails with location 0.
 */
#include "testkit/cartridge_builder.h"

#include <algorithm>
#include <random>

#include "bytes/little_endian.h"
#include "cartridge/sector.h"
#include "failure/failure.h"
#include "testkit/basic_program_builder.h"

namespace kestrel {
namespace {

// The builder is a tool for making images, not an operation of the program, so
// its failures carry no pgm-ctr location.
constexpr int kNoLocation = 0;

// Where a program usually sits in memory; kept in a program's header.
constexpr int kProgramAddress = 23755;

// A file's records are those of a saved file, the last one marked as such.
constexpr uint8_t kLastRecordFlags = kSavedFileFlag | kEndOfFileFlag;
constexpr uint8_t kRecordFlagsBeforeLast = kSavedFileFlag;

// A builder's name must fit: a longer one is a fault in the test.
std::string FittingName(std::string_view name) {
  if (name.size() > CartridgeBuilder::kNameSize) Fail(error::kBadFileName, kNoLocation);
  return PaddedName(name);
}

// The header field holding an array's variable name: the letter's low five
// bits with `kind_bits` set.
int ArrayNameField(char letter, int kind_bits) { return ((letter & 0x1F) | kind_bits) << 8; }

}  // namespace

std::string HeaderedFile(const FileHeaderFields& header, std::string_view data) {
  std::string out;
  out.push_back(static_cast<char>(header.type));
  // A data_length of -1 stands for the data's actual size; any other value is written as given.
  little_endian::AppendWord(
      out, header.data_length < 0 ? static_cast<int>(data.size()) : header.data_length);
  little_endian::AppendWord(out, header.start);
  little_endian::AppendWord(out, header.program_length);
  little_endian::AppendWord(out, header.autostart);
  out.append(data);
  return out;
}

std::string ProgramFile(std::string_view basic, int autostart, int program_length) {
  return HeaderedFile(
      {.type = 0,
       .start = kProgramAddress,
       .program_length = program_length < 0 ? static_cast<int>(basic.size()) : program_length,
       .autostart = autostart},
      basic);
}

std::string CodeFile(int start, std::string_view bytes) {
  return HeaderedFile({.type = 3, .start = start}, bytes);
}

std::string NumberArrayFile(char letter, const std::vector<double>& values) {
  std::string data(1, 1);  // one dimension
  little_endian::AppendWord(data, static_cast<int>(values.size()));
  for (double value : values) data.append(StoredNumber(value));
  // For letter 'a', 0x61 & 0x1F is 0x01; setting 0x80 gives 0x81, and the shift gives 0x8100,
  // which written low byte first puts 0 in header byte 3 and 0x81 in byte 4.
  return HeaderedFile({.type = 1, .start = ArrayNameField(letter, 0x80)}, data);
}

std::string CharacterArrayFile(char letter, const std::vector<std::string>& rows) {
  size_t width = 0;
  // Rows are padded to the longest one: rows "ab" and "c" give width 2 and the elements "abc ".
  for (const std::string& row : rows) width = std::max(width, row.size());
  std::string data(1, 2);  // two dimensions: rows, then characters in a row
  little_endian::AppendWord(data, static_cast<int>(rows.size()));
  little_endian::AppendWord(data, static_cast<int>(width));
  for (const std::string& row : rows) {
    data.append(row);
    data.append(width - row.size(), ' ');
  }
  return HeaderedFile({.type = 2, .start = ArrayNameField(letter, 0xC0)}, data);
}

std::string DataFile(std::string_view bytes) { return std::string(bytes); }

CartridgeBuilder::CartridgeBuilder(std::string_view cartridge_name)
    : cartridge_name_(FittingName(cartridge_name)) {}

CartridgeBuilder& CartridgeBuilder::AddFile(std::string_view name, std::string_view contents) {
  files_.push_back({FittingName(name), std::string(contents)});
  return *this;
}

CartridgeBuilder& CartridgeBuilder::PlaceRecord(int sector, int record_number,
                                                std::string_view name, std::string_view data,
                                                uint8_t record_flags) {
  // Only the size is checked here; the sector itself is checked against the image in Build,
  // because the sector count may still change.
  if (data.size() > kRecordDataSize) Fail(error::kInvalidValue, kNoLocation);
  placed_.push_back({sector, {record_number, FittingName(name), std::string(data), record_flags}});
  return *this;
}

CartridgeBuilder& CartridgeBuilder::DamageSector(int sector) {
  damaged_.insert(sector);
  return *this;
}

CartridgeBuilder& CartridgeBuilder::SetRecordLength(int sector, int record_length) {
  record_lengths_[sector] = record_length;
  return *this;
}

CartridgeBuilder& CartridgeBuilder::SetHeaderFlag(int sector, uint8_t flag) {
  header_flags_[sector] = flag;
  return *this;
}

CartridgeBuilder& CartridgeBuilder::SetFirstSectorNumber(int number) {
  first_sector_number_ = number;
  return *this;
}

CartridgeBuilder& CartridgeBuilder::SetSectorCount(int count) {
  if (count < 0) Fail(error::kInvalidValue, kNoLocation);
  sector_count_ = count;
  return *this;
}

CartridgeBuilder& CartridgeBuilder::SetTrailingByte(std::optional<uint8_t> value) {
  trailing_byte_ = value;
  return *this;
}

CartridgeBuilder& CartridgeBuilder::Scramble(uint32_t seed) {
  scramble_seed_ = seed;
  return *this;
}

std::vector<CartridgeBuilder::Record> CartridgeBuilder::FileRecords() const {
  std::vector<Record> records;
  for (const File& file : files_) {
    const size_t count =
        std::max<size_t>(1, (file.contents.size() + kRecordDataSize - 1) / kRecordDataSize);
    for (size_t i = 0; i < count; ++i) {
      records.push_back({static_cast<int>(i), file.name,
                         file.contents.substr(i * kRecordDataSize, kRecordDataSize),
                         i + 1 == count ? kLastRecordFlags : kRecordFlagsBeforeLast});
    }
  }
  return records;
}

std::string CartridgeBuilder::Build() const {
  // Which record goes into each sector; null for a free sector.
  std::vector<const Record*> sectors(sector_count_, nullptr);
  for (const PlacedRecord& placed : placed_) {
    // Placed records are fixed first; a sector outside the image, or one already taken by another
    // placed record, fails.
    if (placed.sector < 0 || placed.sector >= sector_count_ || sectors[placed.sector]) {
      Fail(error::kInvalidValue, kNoLocation);
    }
    sectors[placed.sector] = &placed.record;
  }

  std::vector<int> free_sectors;
  for (int sector = 0; sector < sector_count_; ++sector) {
    if (!sectors[sector]) free_sectors.push_back(sector);
  }
  // The sector table points into this local vector, so every sector must be written before Build
  // returns.
  const std::vector<Record> records = FileRecords();
  // This check comes before any assignment, so whenever a record is drawn the free list is not
  // empty and the modulus is never taken by zero.
  if (records.size() > free_sectors.size()) Fail(error::kDiskFull, kNoLocation);

  if (scramble_seed_) {
    // The engine's output is the same everywhere, unlike the standard
    // distributions and std::shuffle, so the draw uses it directly.
    std::mt19937 engine(*scramble_seed_);
    for (const Record& record : records) {
      // Each pick is erased from the free list, so every record gets a distinct sector and later
      // draws choose among fewer sectors.
      const size_t pick = engine() % free_sectors.size();
      sectors[free_sectors[pick]] = &record;
      free_sectors.erase(free_sectors.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  } else {
    for (size_t i = 0; i < records.size(); ++i) sectors[free_sectors[i]] = &records[i];
  }

  std::string image(static_cast<size_t>(sector_count_) * kSectorSize, '\0');
  for (int sector = 0; sector < sector_count_; ++sector)
    WriteSector(image, sector, sectors[sector]);
  if (trailing_byte_) image.push_back(static_cast<char>(*trailing_byte_));
  return image;
}

void CartridgeBuilder::WriteSector(std::string& image, int sector, const Record* record) const {
  const std::span<char> bytes =
      std::span<char>(image).subspan(static_cast<size_t>(sector) * kSectorSize, kSectorSize);
  const auto flag = header_flags_.find(sector);
  // By default numbers count down from the sector count: with 254 sectors, sector 0 is 254 and
  // sector 253 is 1.
  int number = sector_count_ - sector;
  // With a first number of 254, sector 253 gives 0 % 254 + 1 = 1 and sector 254 gives (-1 + 254) %
  // 254 + 1 = 254; adding the count lifts C++'s negative remainder back into range.
  if (first_sector_number_) {
    number = ((*first_sector_number_ - 1 - sector) % kStandardSectorCount + kStandardSectorCount) %
                 kStandardSectorCount +
             1;
  }
  WriteSectorHeader(bytes, flag == header_flags_.end() ? kFormattedHeaderFlag : flag->second,
                    number, cartridge_name_);
  if (record) WriteRecord(bytes, record->flags, record->record_number, record->name, record->data);
  // The length is overwritten after the record but before sealing, so the descriptor's checksum
  // covers the new value.
  if (const auto length = record_lengths_.find(sector); length != record_lengths_.end()) {
    little_endian::PutWord(bytes, sector::kRecordLength, length->second);
  }
  SealSector(bytes);
  // Damage comes after sealing, so the sealed data checksum is left off by one.
  if (damaged_.contains(sector)) {
    bytes[sector::kDataChecksum] = static_cast<char>(bytes[sector::kDataChecksum] + 1);
  }
}

}  // namespace kestrel

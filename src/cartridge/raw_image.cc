/*
 * Converts between cartridge images and raw images. A cartridge image is made of 543-byte sectors
 * and a write-protect byte. A raw image is a 256-byte header followed by one data byte for every
 * position of the tape loop, then one info byte for every position. Reading walks the loop from
 * its first unwritten position and cuts it into runs of written positions. Runs that open with a
 * sync become header or record blocks, and each whole header is paired with the whole record after
 * it into a sector, with any bad positions turned into failing checksums. Writing lays each sector
 * out as gap, sync, header, gap, sync, record and filler, the layout reading looks for.
 */
#include "cartridge/raw_image.h"

#include <algorithm>
#include <optional>
#include <span>

#include "cartridge/sector.h"

namespace kestrel {
namespace {

// Header fields: where each starts and the room it has.
constexpr size_t kVersionAt = 6;
constexpr size_t kCreatorAt = 7;
constexpr size_t kCreatorRoom = 30;
constexpr size_t kMachineAt = 37;
constexpr size_t kMachineRoom = 20;
constexpr size_t kDateAt = 57;
constexpr size_t kDateRoom = 19;
// The usage count is four bytes from here, least significant first, as both UsageAt and
// WriteRawImage treat it.
constexpr size_t kUsageAt = 76;

// A sector's blocks on the loop.
constexpr int64_t kHeaderBlockSize = sector::kRecordFlags;                       // 15
constexpr int64_t kRecordBlockSize = kSectorSize - sector::kRecordFlags;         // 528
constexpr int64_t kDescriptorSize = sector::kRecordData - sector::kRecordFlags;  // 15
constexpr int64_t kSyncZeros = 6;
constexpr int64_t kSyncSize = kSyncZeros + 2;
constexpr int64_t kGapPositions = 59;
constexpr int64_t kFillerPositions = 96;
constexpr char kFiller = static_cast<char>(0xFC);
// One sector's positions: 59 + 8 + 15 + 59 + 8 + 528 + 96 = 773.
static_assert(kGapPositions + kSyncSize + kHeaderBlockSize + kGapPositions + kSyncSize +
                  kRecordBlockSize + kFillerPositions ==
              kRawSectorPositions);

// Gives the text up to the first NUL within the field's room, or the whole room when there is no
// NUL.
std::string FieldAt(std::string_view header, size_t at, size_t room) {
  const std::string_view field = header.substr(at, room);
  return std::string(field.substr(0, field.find('\0')));
}

uint32_t UsageAt(std::string_view header) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(header[kUsageAt + i]);
  return value;
}

// The loop as read from the first gap: position k is the file's position
// (start + k) modulo its size.
class Loop {
 public:
  // Reads wrap modulo the file's size. Because `start` is an unwritten position, a written run
  // never crosses k = size.
  Loop(std::string_view data, std::string_view info, int64_t start)
      : data_(data), info_(info), start_(start) {}

  int64_t size() const { return static_cast<int64_t>(data_.size()); }
  int64_t FilePosition(int64_t k) const { return (start_ + k) % size(); }
  uint8_t Data(int64_t k) const { return static_cast<uint8_t>(data_[At(k)]); }
  bool Written(int64_t k) const { return (Info(k) & kRawWritten) != 0; }
  bool Bad(int64_t k) const { return (Info(k) & kRawBad) != 0; }
  int BadIn(int64_t from, int64_t count) const {
    int bad = 0;
    for (int64_t k = from; k < from + count; ++k) bad += Bad(k) ? 1 : 0;
    return bad;
  }
  std::string Bytes(int64_t from, int64_t count) const {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count));
    for (int64_t k = from; k < from + count; ++k) bytes += static_cast<char>(Data(k));
    return bytes;
  }

 private:
  size_t At(int64_t k) const { return static_cast<size_t>(FilePosition(k)); }
  uint8_t Info(int64_t k) const { return static_cast<uint8_t>(info_[At(k)]); }

  std::string_view data_;
  std::string_view info_;
  int64_t start_;
};

// A block found after a gap and a sync, whole or cut short.
struct Block {
  bool header = false;
  bool whole = false;
  int64_t position = 0;  // in the file, of its first byte
  std::string bytes;     // its 15 or 528 bytes, or as many as it has
  int sync_bad = 0;      // bad positions among its sync's eight
  int bad_front = 0;     // among its first 15 bytes
  int bad_rest = 0;      // among the others
};

// The block of the written run [from, end), when the run starts with a sync.
std::optional<Block> BlockOfRun(const Loop& loop, int64_t from, int64_t end) {
  // A run needs at least six zero bytes and then FF FF. With more zeros, only the last six count
  // as the sync. Bit 0 of the first byte tells a 15-byte header from a 528-byte record. A shorter
  // run gives a block that is not whole. A longer run, such as a record with its filler, is cut to
  // the block's size.
  int64_t k = from;
  while (k < end && loop.Data(k) == 0) ++k;
  if (k - from < kSyncZeros || k + 2 > end || loop.Data(k) != 0xFF || loop.Data(k + 1) != 0xFF) {
    return std::nullopt;
  }
  const int64_t sync = k - kSyncZeros;
  const int64_t first = k + 2;
  // A sync with nothing after it gives no block.
  if (first == end) return std::nullopt;
  Block block;
  block.header = (loop.Data(first) & 0x01) != 0;
  block.position = loop.FilePosition(first);
  block.sync_bad = loop.BadIn(sync, kSyncSize);
  const int64_t size = block.header ? kHeaderBlockSize : kRecordBlockSize;
  const int64_t length = std::min(size, end - first);
  block.whole = length == size;
  block.bytes = loop.Bytes(first, length);
  // The first 15 bytes are a whole header block or a record's descriptor. For a header block, the
  // rest is empty.
  const int64_t front = std::min<int64_t>(length, kDescriptorSize);
  block.bad_front = loop.BadIn(first, front);
  block.bad_rest = loop.BadIn(first + front, length - front);
  return block;
}

// Every block on the loop, in order from the first gap.
std::vector<Block> BlocksOnLoop(const Loop& loop) {
  std::vector<Block> blocks;
  int64_t k = 0;
  // Written runs that do not open with a sync are dropped without being listed as lost.
  while (k < loop.size()) {
    if (!loop.Written(k)) {
      ++k;
      continue;
    }
    const int64_t from = k;
    while (k < loop.size() && loop.Written(k)) ++k;
    if (std::optional<Block> block = BlockOfRun(loop, from, k)) blocks.push_back(std::move(*block));
  }
  return blocks;
}

void MakeChecksumFail(std::span<char> sector, int64_t from, int64_t checksum_at) {
  // The checksum byte is set to one more than the checksum of the covered bytes, modulo 256, so it
  // cannot match.
  const std::string_view covered(sector.data() + from, static_cast<size_t>(checksum_at - from));
  sector[static_cast<size_t>(checksum_at)] =
      static_cast<char>(static_cast<uint8_t>(SectorChecksum(covered) + 1));
}

// Joins a header and a record block into a sector, with its damage shown in
// its checksums; `damaged` gets it when it has any.
std::string JoinSector(const Block& header, const Block& record, int index,
                       std::vector<DamagedSector>& damaged) {
  std::string bytes = header.bytes + record.bytes;
  const std::span<char> sector(bytes);
  // Bad positions in the header block, its sync included, fail the header checksum. The record's
  // sync and descriptor fail the descriptor checksum, and bad data bytes fail the data checksum.
  const bool header_bad = header.sync_bad + header.bad_front + header.bad_rest > 0;
  const bool descriptor_bad = record.sync_bad + record.bad_front > 0;
  const bool data_bad = record.bad_rest > 0;
  if (header_bad) MakeChecksumFail(sector, sector::kHeaderFlag, sector::kHeaderChecksum);
  if (descriptor_bad) MakeChecksumFail(sector, sector::kRecordFlags, sector::kRecordChecksum);
  if (data_bad) MakeChecksumFail(sector, sector::kRecordData, sector::kDataChecksum);
  if (header_bad || descriptor_bad || data_bad) {
    // If the marked checksums still leave JudgeSector finding no damage, and the sector is not a
    // formatting mark, the header checksum is failed as well so the damage shows.
    const SectorVerdict verdict = JudgeSector(bytes);
    if (!IsDamaged(verdict) && verdict != SectorVerdict::kFormattingMark) {
      MakeChecksumFail(sector, sector::kHeaderFlag, sector::kHeaderChecksum);
    }
    // The count kept is every bad position across both blocks and their syncs.
    damaged.push_back({index, static_cast<uint8_t>(bytes[sector::kSectorNumber]),
                       header.sync_bad + header.bad_front + header.bad_rest + record.sync_bad +
                           record.bad_front + record.bad_rest});
  }
  return bytes;
}

LostBlock Lost(const Block& block) {
  LostBlock lost;
  lost.position = block.position;
  lost.header = block.header;
  lost.length = static_cast<int>(block.bytes.size());
  // The sector number is read only from a whole header, since a cut-short block may end before
  // byte 1.
  if (!block.whole) {
    lost.kind = LostBlock::Kind::kCutShort;
  } else if (block.header) {
    lost.kind = LostBlock::Kind::kHeaderWithoutRecord;
    lost.sector_number = static_cast<uint8_t>(block.bytes[sector::kSectorNumber]);
  } else {
    lost.kind = LostBlock::Kind::kRecordWithoutHeader;
  }
  return lost;
}

void AppendPositions(std::string& data, std::string& info, std::string_view bytes, char written) {
  data += bytes;
  info.append(bytes.size(), written);
}

void AppendField(std::string& header, size_t at, size_t room, std::string_view field) {
  const std::string_view cut = field.substr(0, room);
  header.replace(at, cut.size(), cut);
}

}  // namespace

bool IsRawImage(std::string_view bytes) { return bytes.starts_with(kRawSignature); }

RawReading ReadRawImage(std::string_view bytes) {
  RawReading reading;
  // The signature alone is not enough: the whole header must be there.
  if (!IsRawImage(bytes) || bytes.size() < static_cast<size_t>(kRawHeaderSize)) {
    reading.problem = "not a raw image (its header is cut short)";
    return reading;
  }
  if (const uint8_t version = static_cast<uint8_t>(bytes[kVersionAt]); version != 0) {
    reading.problem =
        "a raw image of version " + std::to_string(version) + ", which is not read (only 0 is)";
    return reading;
  }
  const std::string_view header = bytes.substr(0, static_cast<size_t>(kRawHeaderSize));
  reading.header = {FieldAt(header, kCreatorAt, kCreatorRoom),
                    FieldAt(header, kMachineAt, kMachineRoom), FieldAt(header, kDateAt, kDateRoom),
                    UsageAt(header)};
  const std::string_view positions = bytes.substr(static_cast<size_t>(kRawHeaderSize));
  if (positions.size() % 2 != 0) {
    reading.problem = "a raw image cut short (" + std::to_string(bytes.size()) +
                      " bytes; a raw image is 256 bytes and two for each position)";
    return reading;
  }
  const std::string_view data = positions.substr(0, positions.size() / 2);
  const std::string_view info = positions.substr(positions.size() / 2);
  // This finds the first unwritten position. When every position is written, `start` equals the
  // size, no block is read and the image is refused as having no sector.
  const size_t start = static_cast<size_t>(
      std::find_if(info.begin(), info.end(),
                   [](char byte) { return (static_cast<uint8_t>(byte) & kRawWritten) == 0; }) -
      info.begin());
  std::vector<Block> blocks;
  if (start < info.size()) blocks = BlocksOnLoop(Loop(data, info, static_cast<int64_t>(start)));

  // A sector split at the first gap has its record first and its header
  // last: the loop joins them.
  if (blocks.size() >= 2 && !blocks.front().header && blocks.front().whole &&
      blocks.back().header && blocks.back().whole) {
    std::rotate(blocks.rbegin(), blocks.rbegin() + 1, blocks.rend());
  }
  int sectors = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    // A header not followed by a whole record is lost, and the next block is then tried on its
    // own. Sectors are numbered in loop order.
    if (block.header && block.whole && i + 1 < blocks.size() && !blocks[i + 1].header &&
        blocks[i + 1].whole) {
      reading.image += JoinSector(block, blocks[i + 1], sectors++, reading.damaged);
      ++i;
    } else {
      reading.lost.push_back(Lost(block));
    }
  }
  // `lost` stays filled even when the image is refused.
  if (sectors == 0) {
    reading.problem = "no sector found on its loop";
    reading.image.clear();
    return reading;
  }
  reading.image += '\0';  // not write-protected
  return reading;
}

std::vector<int> SectorsUnmarkedForRaw(std::string_view image) {
  std::vector<int> unmarked;
  for (int i = 0; i < SectorsIn(image); ++i) {
    const std::string_view sector = SectorAt(image, i);
    // Reading tells a header from a record by bit 0 of the block's first byte. A sector with that
    // bit clear in its header flag, or set in its record flags, would read back as the wrong
    // blocks.
    if ((sector[sector::kHeaderFlag] & 0x01) == 0 || (sector[sector::kRecordFlags] & 0x01) != 0) {
      unmarked.push_back(i);
    }
  }
  return unmarked;
}

std::string WriteRawImage(std::string_view image, const RawImageHeader& header) {
  // The header starts zero-filled, so the version byte stays 0, the only version ReadRawImage
  // accepts. Short fields end in NUL, and long ones are cut to their room.
  std::string raw(static_cast<size_t>(kRawHeaderSize), '\0');
  raw.replace(0, kRawSignature.size(), kRawSignature);
  AppendField(raw, kCreatorAt, kCreatorRoom, header.creator);
  AppendField(raw, kMachineAt, kMachineRoom, header.machine);
  AppendField(raw, kDateAt, kDateRoom, header.date);
  for (size_t i = 0; i < 4; ++i) {
    raw[kUsageAt + i] = static_cast<char>((header.usage_count >> (8 * i)) & 0xFF);
  }

  const int sectors = SectorsIn(image);
  std::string data;
  std::string info;
  data.reserve(static_cast<size_t>(sectors * kRawSectorPositions));
  info.reserve(data.capacity());
  const std::string gap(static_cast<size_t>(kGapPositions), '\0');
  const std::string sync = std::string(static_cast<size_t>(kSyncZeros), '\0') + "\xFF\xFF";
  const std::string filler(static_cast<size_t>(kFillerPositions), kFiller);
  // Each sector opens with a gap, so position 0 is unwritten and reading starts there. The filler
  // is written right after the record and joins its run, which BlockOfRun cuts back to 528 bytes.
  for (int i = 0; i < sectors; ++i) {
    const std::string_view sector = SectorAt(image, i);
    AppendPositions(data, info, gap, '\0');
    AppendPositions(data, info, sync, kRawWritten);
    AppendPositions(data, info, sector.substr(0, kHeaderBlockSize), kRawWritten);
    AppendPositions(data, info, gap, '\0');
    AppendPositions(data, info, sync, kRawWritten);
    AppendPositions(data, info, sector.substr(kHeaderBlockSize), kRawWritten);
    AppendPositions(data, info, filler, kRawWritten);
  }
  // All data bytes come first and then all info bytes, the two halves ReadRawImage splits.
  return raw + data + info;
}

}  // namespace kestrel

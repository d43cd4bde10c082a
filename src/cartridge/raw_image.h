// A raw cartridge image (.rmd): the bytes as they pass the microdrive's head,
// once round the tape loop, with the gaps and the bad positions marked; read
// into sectors and written from them here alone.
//
// Layout, all numbers little-endian:
//   0-5      "RAWMDV"
//   6        version, 0
//   7-36     creator, ended by a 00 unless it takes all 30 bytes
//   37-56    machine ("Spectrum"), ended by a 00 unless it takes all 20
//   57-75    date, "YYYY/MM/DD HH:MM:SS"
//   76-79    usage counter, 32 bits
//   80-255   zero
//   then N data bytes, one for each position of the loop in turn, and after
//   them N information bytes for the same positions in the same order (two
//   runs, not N pairs): 256 + 2N bytes. Information bit 0 set: the position
//   was written (clear: a gap, whose data byte means nothing); bit 1 set: a
//   bad position; bits 2-7 zero.
//
// On the loop a sector is two blocks, each after a gap and a sync: six 00 and
// FF FF (eight positions; more 00 before them are allowed when reading). The
// header block is the sector's first 15 bytes, bit 0 of its flag set; the
// record block the other 528 (descriptor, data and data checksum), bit 0 of
// its flag clear. Written here, a sector takes 773 positions:
//   59 gap, 8 sync, 15 header, 59 gap, 8 sync, 528 record, 96 filler (FC)
// gap positions with data 00 and information 00, every other one with
// information 01.
#ifndef KESTREL_CARTRIDGE_RAW_IMAGE_H_
#define KESTREL_CARTRIDGE_RAW_IMAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

inline constexpr int64_t kRawHeaderSize = 256;
inline constexpr std::string_view kRawSignature = "RAWMDV";
// The positions one sector takes as WriteRawImage lays it out.
inline constexpr int64_t kRawSectorPositions = 773;

// The bits of an information byte.
inline constexpr uint8_t kRawWritten = 0x01;
inline constexpr uint8_t kRawBad = 0x02;

// The header's text fields as their bytes, without the 00 that ends them.
struct RawImageHeader {
  std::string creator;  // at most 30 bytes
  std::string machine;  // at most 20 bytes
  std::string date;     // at most 19 bytes
  uint32_t usage_count = 0;
};

// True when `bytes` begin with the signature: a raw image, sound or not.
bool IsRawImage(std::string_view bytes);

// A block found on the loop that makes no sector.
struct LostBlock {
  enum class Kind {
    kRecordWithoutHeader,  // no header block before it
    kHeaderWithoutRecord,  // no record block after it
    kCutShort,             // a gap comes before the block's last byte
  };
  Kind kind = Kind::kCutShort;
  int64_t position = 0;   // of the block's first byte, 0 the first position of the file
  bool header = false;    // a header block (bit 0 of its flag set)
  int sector_number = 0;  // byte 1 of a header block, for kHeaderWithoutRecord
  int length = 0;         // the bytes it has, for kCutShort
};

// A sector read with bad positions among its bytes, or hiding one of its
// syncs. Its image bytes are the bytes as recorded with a checksum made to
// fail, so that it reads as damaged: the header's when a bad position lies
// in the header block or its sync, the descriptor's when in the first 15
// bytes of the record block or its sync, the data's when in the rest; and
// the header's too when the sector would still read as free (its data area
// is never read). A formatting mark reads as one whatever its checksums.
struct DamagedSector {
  int index = 0;   // its place in the image read, 0 first
  int number = 0;  // byte 1 of its header
  int bad_positions = 0;
};

struct RawReading {
  // Why the bytes give no image, in plain words ("no sector found on its
  // loop"); empty when they do.
  std::string problem;
  RawImageHeader header;
  // The sectors found, in loop order from the first gap, and the
  // write-protect byte 0 (a raw image has none).
  std::string image;
  std::vector<LostBlock> lost;
  std::vector<DamagedSector> damaged;
};

// Reads a raw image: from the first gap once round the loop, so that a
// sector split across the file's end reads whole. A header block followed by
// a record block makes a sector; every other block is lost.
RawReading ReadRawImage(std::string_view bytes);

// The sectors of `image` (by place, 0 first) whose blocks the loop cannot
// tell apart: bit 0 of the header flag clear, or of the record flags set. The
// Interface 1 writes none such; written raw, they are lost on reading.
std::vector<int> SectorsUnmarkedForRaw(std::string_view image);

// The raw image of `image`'s whole sectors (its write-protect byte is not
// kept), each laid out as above, under `header` (fields cut to their room).
std::string WriteRawImage(std::string_view image, const RawImageHeader& header);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_RAW_IMAGE_H_

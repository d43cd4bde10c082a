// src/testkit: what the tests, the fuzzers, the benchmarks and make_cartridge
// build their inputs with: cartridge images laid out as wished, BASIC lines,
// random cartridges. The program itself never links it.
//
// Makes cartridge images (.mdr) from files, for the tests, the demo cartridge,
// the fuzzer seeds and the benchmarks.
//
// An image is a run of 543-byte sectors, usually 254 of them, and one trailing
// byte (the write-protect flag). Each sector holds one record of at most 512
// data bytes; a file's contents are cut into such records, numbered from 0,
// each carrying the file's 10-byte name. The sectors are written through
// cartridge/sector.h, which holds their layout: header flag 0x01, sector
// numbers counting down from the sector count (as a real cartridge's sectors
// pass the head), the cartridge name blank padded in every sector, record
// flags 0x06 on a file's last record and 0x04 on the others (0 in a free
// sector), record names blank padded, and every checksum filled in as the
// Interface 1 writes it.
//
// Failures (a name longer than 10 bytes, too many records for the sectors, two
// records in one sector...) throw Failure with no pgm-ctr location (0).
#ifndef KESTREL_TESTKIT_CARTRIDGE_BUILDER_H_
#define KESTREL_TESTKIT_CARTRIDGE_BUILDER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_image.h"

namespace kestrel {

// The fields of the 9-byte header that starts the contents of a program,
// array or code file.
struct FileHeaderFields {
  // The value of bytes 5-8 that means "none": no autostart line, and the
  // filler of fields a file type does not use.
  static constexpr int kNone = 32768;

  int type = 3;                // byte 0: 0 program, 1 number array, 2 character array, 3 code
  int data_length = -1;        // bytes 1-2; -1: the length of the data given
  int start = 0;               // bytes 3-4
  int program_length = kNone;  // bytes 5-6
  int autostart = kNone;       // bytes 7-8
};

// A file's full contents: the header, then `data`.
std::string HeaderedFile(const FileHeaderFields& header, std::string_view data);

// A BASIC program (type 0). Bytes 3-4 hold 23755, the usual address of a
// program in memory; bytes 5-6 the length of the program without its
// variables (-1: all of `basic`); bytes 7-8 the autostart line.
std::string ProgramFile(std::string_view basic, int autostart = FileHeaderFields::kNone,
                        int program_length = -1);

// Bytes to load at `start` (type 3). Bytes 5-8 are unused and hold 32768.
std::string CodeFile(int start, std::string_view bytes);

// Arrays keep their variable's name in header byte 4 (byte 3 is 0), the way
// the name is kept in memory: the letter's low five bits with 0x80 set for a
// number array (a() is 0x81) and 0xC0 for a character array (a$() is 0xC1).
// Bytes 5-8 are unused and hold 32768. The data is the array as stored: the
// number of dimensions, each dimension's size (2 bytes), then the elements.

// A one-dimensional number array (type 1): each element in 5-byte stored form.
std::string NumberArrayFile(char letter, const std::vector<double>& values);

// A two-dimensional character array (type 2) of one row per string, each row
// as wide as the longest string and padded with blanks.
std::string CharacterArrayFile(char letter, const std::vector<std::string>& rows);

// A data file written through a stream: the bytes as they are, with no header.
// Its first byte must not be 0..3, or it reads as a headered file.
std::string DataFile(std::string_view bytes);

// Lays out files, and any records placed by hand, into the sectors of an image.
//
//   std::string image = CartridgeBuilder("games")
//                           .AddFile("run", ProgramFile(basic, 10))
//                           .AddFile("code", CodeFile(32768, code))
//                           .Scramble(7)
//                           .Build();
class CartridgeBuilder {
 public:
  static constexpr int kSectorSize = static_cast<int>(kestrel::kSectorSize);
  static constexpr int kRecordDataSize = static_cast<int>(sector::kDataAreaSize);
  static constexpr int kStandardSectorCount = static_cast<int>(kSectorCount);
  static constexpr int kNameSize = static_cast<int>(sector::kNameLength);

  // A name shorter than 10 bytes is padded with blanks; 10 bytes are used as
  // they are; a longer name fails with code 64. The same holds for file and
  // record names.
  explicit CartridgeBuilder(std::string_view cartridge_name);

  // Adds a file whose `contents` are cut into records of 512 bytes, the last
  // one shorter. Empty contents make one record of length 0.
  CartridgeBuilder& AddFile(std::string_view name, std::string_view contents);

  // Puts one record with these fields into `sector` (0 is the first sector in
  // the image), for images with duplicates, gaps or odd records. `data` is at
  // most 512 bytes (code 5 otherwise). Files are laid out around it.
  CartridgeBuilder& PlaceRecord(int sector, int record_number, std::string_view name,
                                std::string_view data, uint8_t record_flags = 0x06);

  // Makes the sector's data checksum wrong, as a decayed sector reads: its
  // record is no longer sound.
  CartridgeBuilder& DamageSector(int sector);

  // Gives the sector's descriptor a record length of its own (a garbage
  // descriptor claiming more than 512 bytes, say); the descriptor's checksum
  // still holds.
  CartridgeBuilder& SetRecordLength(int sector, int record_length);

  // Sets the sector's header flag (0x01 unless set; the Interface 1 and
  // emulators write 0x01, other writers set further bits).
  CartridgeBuilder& SetHeaderFlag(int sector, uint8_t flag);

  // The sector number the first sector carries (the sector count unless set);
  // the numbers count down from it and wrap from 1 to 254, as an image saved
  // from a spinning tape loop starts wherever the head was.
  CartridgeBuilder& SetFirstSectorNumber(int number);

  // Sectors in the image (254 unless set). Fewer or more are allowed.
  CartridgeBuilder& SetSectorCount(int count);

  // The byte after the last sector: present with `value` (the default, with
  // value 0: not write-protected), or absent with std::nullopt.
  CartridgeBuilder& SetTrailingByte(std::optional<uint8_t> value);

  // By default the files' records take the free sectors in ascending order,
  // one file after another. Scrambled, each record in turn takes a free sector
  // drawn by a std::mt19937 seeded with `seed`; the same seed gives the same
  // image on every platform.
  CartridgeBuilder& Scramble(uint32_t seed);

  // The image's bytes. Fails with code 61 when the records do not fit in the
  // sectors, with code 5 when a placed record lies outside the image or two
  // share a sector.
  std::string Build() const;

 private:
  struct Record {
    int record_number;
    std::string name;  // already padded to 10 bytes
    std::string data;
    uint8_t flags;
  };
  struct PlacedRecord {
    int sector;
    Record record;
  };
  struct File {
    std::string name;  // already padded to 10 bytes
    std::string contents;
  };

  std::vector<Record> FileRecords() const;
  void WriteSector(std::string& image, int sector, const Record* record) const;

  std::string cartridge_name_;
  std::vector<File> files_;
  std::vector<PlacedRecord> placed_;
  int sector_count_ = kStandardSectorCount;
  std::optional<uint8_t> trailing_byte_ = 0;
  std::optional<uint32_t> scramble_seed_;
  std::optional<int> first_sector_number_;
  std::map<int, int> record_lengths_;
  std::map<int, uint8_t> header_flags_;
  std::set<int> damaged_;
};

}  // namespace kestrel

#endif  // KESTREL_TESTKIT_CARTRIDGE_BUILDER_H_

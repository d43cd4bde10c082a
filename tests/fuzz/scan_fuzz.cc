// A libFuzzer target over the scan of a cartridge image held in memory: the
// catalogue, the gathering of every file's records, the rewriting of
// microdrive forms and the tape conversion, with no file system in the way.
//
// Input: the first byte's low two bits choose the mode (1 catalogue, 2
// convert, 3 and 0 convert with the microdrive forms rewritten), so that the
// whole-image seeds of make_cartridge, which start with 1, 2 or 3, choose what
// they say; its upper six bits, times four, are a number of free sectors (all
// zeros) put in before the last 543 bytes, so that small inputs make long
// images and files that start past the standard sectors. The other bytes are
// the image.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when what the scan makes differs from a second, simple reading of the image
// by its layout:
//   - the files found (the sectors holding a record 0) and how the scan ended;
//   - each file's bytes: record 0 alone in the catalogue mode, else records
//     0, 1, 2... of its name up to the first number missing, each taken from
//     the first of its sectors whose three checksums hold, failing that from the
//     first after the sector of the record before it (for record 1, wherever
//     record 0 lies, the first of all);
//     in the stripped mode a program's bytes differ from these only by blanks,
//     with one "*" blanked after a LOAD, SAVE, MERGE or VERIFY for each form
//     reported;
//   - which files are incomplete (and the record missing), which records
//     were taken from a copy that is not sound, and which files get no tape
//     (and why);
//   - every file's tape: a header block and a data block whose checksums hold
//     and whose length, type, name, parameters and data agree with the file's
//     bytes; the combined tape, read back block by block by the length
//     fields, is the files' own tapes in turn;
//   - the catalogue: the cartridge line, one entry per file numbered from 1
//     with the file's kind and name, and the lines of incomplete files,
//     damaged records, syntax changes, data file lengths and files without a
//     tape as the reports say;
//   - the order of the calls to the outputs, and any stop but at a header
//     field past the image's end (whose file keeps its record 0).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/run_mode.h"
#include "cartridge/scan_cartridge.h"
#include "cartridge/scan_report.h"
#include "fuzz/fuzz_support.h"
#include "picture/spectrum_screen.h"
#include "print/number_text.h"
#include "support/memory_scan_outputs.h"
#include "syntax/basic_tokens.h"
#include "tape/file_header.h"
#include "tape/tape_conversion.h"
#include "tape/tzx_image.h"

namespace kestrel {
namespace {

using testing::MemoryCatalogue;
using testing::MemoryFile;
using testing::MemoryScanOutputs;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "scan_fuzz: %s\n", what.c_str());
  std::abort();
}

void Check(bool holds, const char* what) {
  if (!holds) Finding(what);
}

void CheckFile(bool holds, int file_index, const char* what) {
  if (!holds) Finding("file " + std::to_string(file_index) + ": " + what);
}

// The image the input describes: the bytes after the first, with the free
// sectors put in before the last 543 bytes (at the front of a shorter image).
std::string ImageOf(const uint8_t* data, size_t size) {
  return MakeImage(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                   static_cast<size_t>(data[0] >> 2) * 4);
}

RunMode ModeOf(uint8_t byte) {
  switch (byte & 3) {
    case 1:
      return RunMode::kCatalogue;
    case 2:
      return RunMode::kConvert;
    default:
      return RunMode::kConvertStripped;
  }
}

// The image read by its layout alone: bytes, low-first words, sectors and
// their checksums, each -1 or cut short where the image ends.
class Layout {
 public:
  explicit Layout(std::string_view image) : image_(image) {}

  int64_t size() const { return static_cast<int64_t>(image_.size()); }
  int Byte(int64_t at) const {
    return at < size() ? static_cast<uint8_t>(image_[static_cast<size_t>(at)]) : -1;
  }
  int Word(int64_t at) const { return at + 1 < size() ? Byte(at) + 256 * Byte(at + 1) : -1; }
  std::string_view Bytes(int64_t at, int64_t count) const {
    if (at >= size() || count <= 0) return {};
    return image_.substr(static_cast<size_t>(at), static_cast<size_t>(count));
  }
  // A whole sector holding a record (length 1 to 512) whose header (bytes
  // 0-13), descriptor (15-28) and data (30-541) each sum, modulo 255, to the
  // byte after them: a record the Interface 1 reads.
  bool Sound(int sector) const {
    const int64_t at = sector * kSectorSize;
    if (at + kSectorSize > size()) return false;
    const int length = Word(at + 17);
    return length >= 1 && length <= 512 && SumHolds(at, at + 14) && SumHolds(at + 15, at + 29) &&
           SumHolds(at + 30, at + 542);
  }

 private:
  bool SumHolds(int64_t first, int64_t checksum_at) const {
    unsigned sum = 0;
    for (int64_t at = first; at < checksum_at; ++at) sum += static_cast<unsigned>(Byte(at));
    return static_cast<int>(sum % 255) == Byte(checksum_at);
  }

  std::string_view image_;
};

constexpr int64_t kRecordFlagsAt = 15;
constexpr int64_t kRecordNumberAt = 16;
constexpr int64_t kRecordLengthAt = 17;
constexpr int64_t kRecordNameAt = 19;
constexpr int64_t kNameSize = 10;
constexpr int64_t kDataAt = 30;

struct FileStart {
  int sector;
  int length;  // record 0's length, 1 to 512
};

struct Walk {
  std::vector<FileStart> files;
  ScanEnd end = ScanEnd::kFinished;
};

// The sectors that start files, in image order, and how the scan must end:
// when byte 18 of a sector is the image's last byte or past it; at a record 0
// whose name reaches the last byte, or whose type byte is the last byte or
// past it; after a file that starts past the standard image.
Walk WalkSectors(const Layout& image) {
  Walk walk;
  const int64_t last = image.size() - 1;
  for (int sector = 0;; ++sector) {
    const int64_t at = sector * kSectorSize;
    if (at + kRecordLengthAt + 1 >= last) return walk;
    const int length = image.Word(at + kRecordLengthAt);
    if (length < 1 || length > 512 || image.Byte(at + kRecordNumberAt) != 0) continue;
    if (at + kRecordNameAt + kNameSize - 1 >= last) {
      walk.end = ScanEnd::kNameCutShort;
      return walk;
    }
    walk.files.push_back({sector, length});
    if (at + kDataAt >= last) {
      walk.end = ScanEnd::kTypeCutShort;
      return walk;
    }
    if (at + kSectorSize > kStandardImageLength) {
      walk.end = ScanEnd::kPastStandard;
      return walk;
    }
  }
}

struct Gathered {
  std::string bytes;
  int missing_record = 1;
  bool ends_file = false;
  std::vector<int> damaged;  // records taken from a copy that is not sound
};

// A file's bytes by the gathering's rule: record 0, then records 1, 2... of
// the same name from the first 254 sectors until a number is missing; of
// several copies of a record the first sound one, else the first after the
// sector of the record before (record 1 is sought from the first sector,
// wherever record 0 lies), else the first.
Gathered GatherByRule(const Layout& image, const FileStart& start) {
  const int64_t first = start.sector * kSectorSize;
  const std::string_view name = image.Bytes(first + kRecordNameAt, kNameSize);
  Gathered file;
  file.bytes.assign(image.Bytes(first + kDataAt, start.length));
  file.ends_file = (image.Byte(first + kRecordFlagsAt) & 2) != 0;
  if (!image.Sound(start.sector)) file.damaged.push_back(0);

  // The sectors holding each record number, as lists through `next`, in
  // image order.
  std::array<int, 256> head;
  std::array<int, kSectorCount> next;
  head.fill(-1);
  for (int sector = static_cast<int>(kSectorCount) - 1; sector >= 0; --sector) {
    const int64_t at = sector * kSectorSize;
    if (at + kRecordNameAt + kNameSize > image.size()) continue;  // no whole descriptor
    const int length = image.Word(at + kRecordLengthAt);
    const int number = image.Byte(at + kRecordNumberAt);
    if (length < 1 || length > 512 || number == 0) continue;
    if (image.Bytes(at + kRecordNameAt, kNameSize) != name) continue;
    next[static_cast<size_t>(sector)] = head[static_cast<size_t>(number)];
    head[static_cast<size_t>(number)] = sector;
  }
  int previous = -1;
  for (; file.missing_record < 256; ++file.missing_record) {
    const int first_copy = head[static_cast<size_t>(file.missing_record)];
    if (first_copy < 0) break;
    int chosen = -1;
    for (int s = first_copy; s >= 0 && chosen < 0; s = next[static_cast<size_t>(s)]) {
      if (image.Sound(s)) chosen = s;
    }
    for (int s = first_copy; s >= 0 && chosen < 0; s = next[static_cast<size_t>(s)]) {
      if (s > previous) chosen = s;
    }
    if (chosen < 0) chosen = first_copy;
    const int64_t at = chosen * kSectorSize;
    file.bytes.append(image.Bytes(at + kDataAt, image.Word(at + kRecordLengthAt)));
    file.ends_file = (image.Byte(at + kRecordFlagsAt) & 2) != 0;
    if (!image.Sound(chosen)) file.damaged.push_back(file.missing_record);
    previous = chosen;
  }
  return file;
}

int WordOf(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) + 256 * static_cast<uint8_t>(bytes[at + 1]);
}

// What the scan tells its face, as events per file.
struct FileReports {
  std::string name;
  std::optional<int> missing_record;
  std::vector<int> damaged_records;
  std::optional<int> forms;
  std::optional<TapeRefusal> refusal;
};

class RecordingReporter : public ScanReporter {
 public:
  void FileFound(int file_index, std::string_view name) override {
    if (file_index != static_cast<int>(files_.size()) + 1) Fault("files found out of order");
    files_.push_back({std::string(name), {}, {}, {}, {}});
  }
  void FileIncomplete(int file_index, int missing_record) override {
    if (FileReports* file = Current(file_index); file != nullptr) {
      if (file->missing_record) Fault("a file reported incomplete twice");
      file->missing_record = missing_record;
    }
  }
  void RecordDamaged(int file_index, int record) override {
    if (FileReports* file = Current(file_index); file != nullptr) {
      if (!file->damaged_records.empty() && file->damaged_records.back() >= record) {
        Fault("damaged records reported out of order or twice");
      }
      if (file->forms || file->refusal) Fault("a damaged record reported after later news");
      file->damaged_records.push_back(record);
    }
  }
  void FormsRewritten(int file_index, int count) override {
    if (FileReports* file = Current(file_index); file != nullptr) {
      if (file->forms) Fault("a file's forms reported twice");
      file->forms = count;
    }
  }
  void FileWithoutTape(int file_index, TapeRefusal refusal) override {
    if (FileReports* file = Current(file_index); file != nullptr) {
      if (file->refusal) Fault("a file reported without a tape twice");
      file->refusal = refusal;
    }
  }

  const std::vector<FileReports>& files() const { return files_; }
  const std::string& fault() const { return fault_; }

 private:
  FileReports* Current(int file_index) {
    if (file_index != static_cast<int>(files_.size())) {
      Fault("a report for a file other than the one found last");
      return nullptr;
    }
    return &files_.back();
  }
  void Fault(const char* what) {
    if (fault_.empty()) fault_ = what;
  }

  std::vector<FileReports> files_;
  std::string fault_;
};

// Tape bytes split into blocks by their two-byte length fields; nothing when a
// length runs past the end.
std::optional<std::vector<std::string_view>> SplitBlocks(std::string_view tape) {
  std::vector<std::string_view> blocks;
  size_t at = 0;
  while (at < tape.size()) {
    if (tape.size() - at < 2) return std::nullopt;
    const size_t length = static_cast<size_t>(WordOf(tape, at));
    if (tape.size() - at - 2 < length) return std::nullopt;
    blocks.push_back(tape.substr(at, length + 2));
    at += length + 2;
  }
  return blocks;
}

// Flag, payload and checksum XOR to zero, and there are a flag and a checksum.
bool ChecksumHolds(std::string_view block) {
  if (block.size() < 4) return false;
  uint8_t sum = 0;
  for (size_t i = 2; i < block.size(); ++i) sum ^= static_cast<uint8_t>(block[i]);
  return sum == 0;
}

bool IsFormKeyword(uint8_t byte) {
  return byte == token::kLoad || byte == token::kSave || byte == token::kMerge ||
         byte == token::kVerify;
}

// A program rewritten in the stripped mode against its bytes as gathered:
// the same length, only blanks where they differ; returns the forms that were
// rewritten, each a "*" turned blank right after a keyword left as it was.
int CheckRewrittenProgram(const std::string& rewritten, const std::string& gathered,
                          int file_index) {
  CheckFile(rewritten.size() == gathered.size(), file_index, "rewriting changed the length");
  int forms = 0;
  for (size_t i = 0; i < gathered.size(); ++i) {
    if (rewritten[i] == gathered[i]) continue;
    CheckFile(rewritten[i] == ' ', file_index, "rewriting put in a byte other than a blank");
    if (i > 0 && gathered[i] == '*' && rewritten[i - 1] == gathered[i - 1] &&
        IsFormKeyword(static_cast<uint8_t>(gathered[i - 1]))) {
      ++forms;
    }
  }
  return forms;
}

// The file's own tape against its extracted bytes.
void CheckTape(const MemoryFile& file, int file_index) {
  const std::optional<std::vector<std::string_view>> blocks = SplitBlocks(file.tape);
  CheckFile(blocks && blocks->size() == 2, file_index, "a tape that is not two blocks");
  const std::string_view header = (*blocks)[0];
  const std::string_view data = (*blocks)[1];
  CheckFile(header.size() == 21 && header[2] == 0, file_index, "a malformed header block");
  CheckFile(ChecksumHolds(header), file_index, "a header block's checksum fails");
  CheckFile(ChecksumHolds(data), file_index, "a data block's checksum fails");
  CheckFile(static_cast<uint8_t>(data[2]) == 0xFF, file_index, "a data block without flag 255");

  const std::string& bytes = file.extracted;
  CheckFile(!bytes.empty(), file_index, "a tape for a file of no bytes");
  const bool data_file = !file_header::IsHeaderType(static_cast<uint8_t>(bytes[0]));
  const int type = data_file ? kDataFileType : static_cast<uint8_t>(bytes[0]);
  const std::string_view payload = std::string_view(bytes).substr(data_file ? 0 : 9);
  const int parameter1 = data_file ? 0 : WordOf(bytes, type == 0 ? 7 : 3);
  const int parameter2 = data_file ? 0 : WordOf(bytes, 5);
  CheckFile(static_cast<uint8_t>(header[3]) == type, file_index, "the tape's type is wrong");
  CheckFile(header.substr(4, 10) == file.name, file_index, "the tape's name is wrong");
  CheckFile(WordOf(header, 14) == static_cast<int>(payload.size()), file_index,
            "the tape header's data length is not the data block's");
  CheckFile(WordOf(header, 16) == parameter1 && WordOf(header, 18) == parameter2, file_index,
            "the tape header's parameters are not the file header's");
  CheckFile(data.substr(3, data.size() - 4) == payload, file_index,
            "the data block does not hold the file's data");
}

// One line of the catalogue that a report stands for: its kind and number.
using ReportLine = std::pair<std::string, std::string>;

std::vector<ReportLine> ReportLinesOf(const MemoryCatalogue& catalogue) {
  std::vector<ReportLine> lines;
  for (const MemoryCatalogue::Line& line : catalogue.lines()) {
    if (line.empty()) continue;
    if (line[0] == "  incomplete: record" && line.size() > 1) {
      lines.emplace_back("incomplete", line[1]);
    } else if (line[0] == "  damaged: record" && line.size() > 2 &&
               line[2] == "fails its checksum") {
      lines.emplace_back("damaged", line[1]);
    } else if (line[0] == "  syntax changes=" && line.size() > 1) {
      lines.emplace_back("changes", line[1]);
    } else if (line[0] == "                lenght of Datafile: " && line.size() > 1) {
      lines.emplace_back("data length", line[1]);
    } else if (line[0].starts_with("  no tape: ")) {
      lines.emplace_back("no tape", "");
    }
  }
  return lines;
}

std::string NumberItem(int64_t value) { return NumberText(value) + " "; }

std::string_view KindText(int type) {
  static constexpr std::string_view kKinds[] = {
      " :program: ", " :number array: ", " :character array: ", " :bytes: "};
  return file_header::IsHeaderType(type) ? kKinds[type] : " :Data file :";
}

// The TZX of `tapes` walked by its block IDs: the archive info holds `info`'s
// texts cut to 255 bytes, the hardware block the Microdrive, and each tape
// its description and each of its whole blocks, in turn, up to the end.
void CheckTzx(const TzxArchiveInfo& info, std::span<const std::string_view> tapes) {
  const std::string tzx = MakeTzxImage(info, tapes);
  const std::string_view walk(tzx);
  size_t at = 0;
  auto take = [&](size_t count) {
    Check(walk.size() - at >= count, "tzx: a block runs past the end");
    const std::string_view taken = walk.substr(at, count);
    at += count;
    return taken;
  };
  auto byte = [&] { return static_cast<uint8_t>(take(1)[0]); };
  auto word = [&] { return static_cast<size_t>(WordOf(take(2), 0)); };
  Check(take(10) == std::string_view("ZXTape!\x1A\x01\x14", 10), "tzx: not a 1.20 signature");
  Check(byte() == 0x32, "tzx: no archive info first");
  const size_t info_end = word() + at;
  Check(byte() == 3, "tzx: not three archive texts");
  for (const auto& [id, text] : {std::pair<int, std::string_view>{0x00, info.title},
                                 {0x08, info.origin},
                                 {0xFF, info.comment}}) {
    Check(byte() == id, "tzx: an archive text out of its place");
    const size_t length = byte();
    Check(take(length) == text.substr(0, 255), "tzx: an archive text other than given");
  }
  Check(at == info_end, "tzx: the archive info's length is wrong");
  Check(take(5) == std::string_view("\x33\x01\x01\x00\x00", 5), "tzx: no Microdrive entry");
  for (const std::string_view tape : tapes) {
    Check(byte() == 0x30, "tzx: a tape without its description");
    const std::string description = TzxFileDescription(tape);
    Check(take(byte()) == description, "tzx: a description other than the tape's");
    for (const char c : description) Check(c >= 0x20 && c < 0x7F, "tzx: an unprintable text");
    size_t tape_at = 0;
    while (tape.size() - tape_at >= 2 &&
           tape.size() - tape_at - 2 >= static_cast<size_t>(WordOf(tape, tape_at))) {
      const size_t length = static_cast<size_t>(WordOf(tape, tape_at));
      Check(byte() == 0x10 && word() == 1000, "tzx: a block not at standard speed after 1 s");
      Check(word() == length && take(length) == tape.substr(tape_at + 2, length),
            "tzx: a block's bytes other than the tape's");
      tape_at += 2 + length;
    }
  }
  Check(at == tzx.size(), "tzx: more than the tapes' blocks");
}

// Whether `file` is taken for a screen, and with `draw` the file drawn both
// ways, each pixel against the bytes it comes from.
void CheckScreen(std::string_view file, bool draw) {
  const bool is_screen = file.size() == 6921 && static_cast<uint8_t>(file[0]) == 3;
  const std::optional<std::string_view> screen = ScreenOf(file);
  Check(screen.has_value() == is_screen && (!screen || *screen == file.substr(9)),
        "screen: a file taken for a screen, or not, wrongly");
  if (!draw) return;
  auto byte = [&](size_t at) { return at < file.size() ? static_cast<uint8_t>(file[at]) : 0; };
  for (const bool border : {false, true}) {
    const RgbPicture picture = DrawScreen(file, border);
    const int left = border ? 32 : 0;
    const int top = border ? 24 : 0;
    Check(picture.width == 256 + 2 * left && picture.height == 192 + 2 * top &&
              picture.pixels.size() == static_cast<size_t>(picture.width * picture.height * 3),
          "screen: a picture of the wrong size");
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const int sx = x - left;
        const int sy = y - top;
        Rgb expected = SpectrumColour(7, false);
        if (sx >= 0 && sx < 256 && sy >= 0 && sy < 192) {
          const size_t address =
              static_cast<size_t>((sy & 0xC0) << 5 | (sy & 7) << 8 | (sy & 0x38) << 2 | sx >> 3);
          const int attribute = byte(6144 + static_cast<size_t>((sy >> 3) * 32 + (sx >> 3)));
          const bool ink = (byte(address) >> (7 - (sx & 7)) & 1) != 0;
          expected = SpectrumColour(ink ? attribute & 7 : attribute >> 3, (attribute & 0x40) != 0);
        }
        const size_t at = (static_cast<size_t>(y * picture.width + x)) * 3;
        Check(Rgb{static_cast<uint8_t>(picture.pixels[at]),
                  static_cast<uint8_t>(picture.pixels[at + 1]),
                  static_cast<uint8_t>(picture.pixels[at + 2])} == expected,
              "screen: a pixel of the wrong colour");
      }
    }
  }
}

void RunOnce(const uint8_t* data, size_t size) {
  const RunMode mode = ModeOf(data[0]);
  const bool converting = mode != RunMode::kCatalogue;
  const std::string image_bytes = ImageOf(data, size);
  const CartridgeImage image(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(image_bytes.data()), image_bytes.size()));

  MemoryScanOutputs outputs;
  RecordingReporter reporter;
  // Nothing for a scan that stopped at a header field past the image's end.
  std::optional<ScanEnd> end = ScanCartridge(image, mode, outputs, reporter);
  if (end == ScanEnd::kHeaderCutShort) end.reset();
  if (!outputs.order_fault().empty()) Finding("outputs: " + outputs.order_fault());
  if (!reporter.fault().empty()) Finding("reports: " + reporter.fault());

  const Layout layout(image_bytes);
  const Walk walk = WalkSectors(layout);
  const std::vector<MemoryFile>& files = outputs.files();
  const std::vector<FileReports>& reports = reporter.files();
  const size_t found = files.size();
  Check(reports.size() == found, "files reported found are not the files begun");
  if (end) {
    Check(found == walk.files.size(), "the scan found other files than the sectors hold");
    Check(*end == walk.end, "the scan ended otherwise than the image's end says");
  } else {
    // Only a header field past the image's end fails: the last file found
    // has its record 0 cut off within the 9-byte file header.
    Check(found >= 1 && found <= walk.files.size(), "a failure with no file to blame");
    const int64_t first = walk.files[found - 1].sector * kSectorSize;
    Check(layout.size() < first + kDataAt + 9, "a header field failed that the image holds");
  }
  // The last file of a scan cut short at its type byte gets its record 0 and
  // nothing else.
  const bool last_cut_short = end == ScanEnd::kTypeCutShort;

  std::vector<ReportLine> expected_lines;
  std::vector<std::string_view> own_tapes;
  for (size_t i = 0; i < found; ++i) {
    const int index = static_cast<int>(i) + 1;
    const MemoryFile& file = files[i];
    const FileReports& report = reports[i];
    const FileStart& start = walk.files[i];
    const int64_t first = start.sector * kSectorSize;
    CheckFile(file.name == layout.Bytes(first + kRecordNameAt, kNameSize), index,
              "begun with a name other than its record 0's");
    CheckFile(report.name == file.name, index, "reported with a name other than it was begun");
    const bool unfinished = !end && i + 1 == found;  // its entry failed
    const bool record_zero_only = !converting || (last_cut_short && i + 1 == found);
    if (unfinished && converting) {
      CheckFile(file.extracted_writes == 1 && file.tape_writes == 0 &&
                    file.extracted == layout.Bytes(first + kDataAt, start.length),
                index, "a file whose catalogue entry failed kept other than its record 0");
      continue;
    }
    CheckFile(file.extracted_writes == 1, index, "extracted bytes not written exactly once");
    if (record_zero_only) {
      CheckFile(file.extracted == layout.Bytes(first + kDataAt, start.length), index,
                "the catalogue mode extracted more or other than record 0");
      CheckFile(file.tape_writes == 0 && !report.missing_record && !report.forms && !report.refusal,
                index, "a file taken from record 0 alone was converted");
      continue;
    }

    const Gathered gathered = GatherByRule(layout, start);
    const int type = static_cast<uint8_t>(gathered.bytes[0]);
    const bool data_file = !file_header::IsHeaderType(type);
    const bool program = type == file_header::kProgram;
    if (mode == RunMode::kConvertStripped && program) {
      const int forms = CheckRewrittenProgram(file.extracted, gathered.bytes, index);
      CheckFile(report.forms == forms, index, "the forms reported are not the forms blanked");
    } else {
      CheckFile(file.extracted == gathered.bytes, index,
                "the extracted bytes are not the records the image holds");
      CheckFile(!report.forms, index, "forms reported for a file that is not rewritten");
    }

    // A saved file is measured against the data length its catalogue entry
    // shows, read from record 0's sector however short the record.
    bool incomplete = !gathered.ends_file;
    if (!data_file) {
      const size_t length = gathered.bytes.size();
      incomplete = static_cast<int>(length > 9 ? length - 9 : 0) < layout.Word(first + kDataAt + 1);
    }
    if (incomplete) {
      CheckFile(report.missing_record == gathered.missing_record, index,
                "incomplete, but not reported so with its first missing record");
      expected_lines.emplace_back("incomplete", NumberItem(gathered.missing_record));
    } else {
      CheckFile(!report.missing_record, index, "reported incomplete but complete");
    }
    CheckFile(report.damaged_records == gathered.damaged, index,
              "the records reported damaged are not those taken from unsound copies");
    for (const int record : gathered.damaged) {
      expected_lines.emplace_back("damaged", NumberItem(record));
    }
    if (report.forms) expected_lines.emplace_back("changes", NumberItem(*report.forms));
    if (data_file) {
      expected_lines.emplace_back("data length",
                                  NumberItem(static_cast<int64_t>(file.extracted.size())));
    }

    const size_t header_size = data_file ? 0 : 9;
    std::optional<TapeRefusal> refusal;
    if (file.extracted.size() < header_size) {
      refusal = TapeRefusal::kHeaderCutShort;
    } else if (file.extracted.size() - header_size > 65533) {
      refusal = TapeRefusal::kTooLong;
    }
    CheckFile(report.refusal == refusal, index, "a tape refused for the wrong reason, or not");
    if (refusal) {
      CheckFile(file.tape_writes == 0, index, "a tape written for a file refused one");
      expected_lines.emplace_back("no tape", "");
    } else {
      CheckFile(file.tape_writes == 1, index, "no tape written for a file that can have one");
      CheckTape(file, index);
      own_tapes.push_back(file.tape);
    }
  }

  // The combined tape, read by its length fields, is the files' tapes in turn.
  const std::optional<std::vector<std::string_view>> blocks = SplitBlocks(outputs.combined_tape());
  Check(blocks.has_value(), "the combined tape's lengths run past its end");
  Check(blocks->size() == 2 * own_tapes.size(), "the combined tape has other blocks");
  for (size_t i = 0; i < own_tapes.size(); ++i) {
    const std::string joined = std::string((*blocks)[2 * i]).append((*blocks)[2 * i + 1]);
    Check(joined == own_tapes[i], "the combined tape differs from the files' own tapes");
  }

  // The TZX writer and the screen decoder on what the scan made, and on the
  // image's bytes themselves; texts long enough to be cut.
  const std::string long_origin = "Microdrive cartridge " + std::string(layout.Bytes(0, 300));
  const TzxArchiveInfo info{layout.Bytes(4, 10), long_origin, "converted by KESTREL"};
  CheckTzx(info, own_tapes);
  for (const std::string_view tape : own_tapes) CheckTzx(info, std::span(&tape, 1));
  const std::string_view raw_tape = image_bytes;
  CheckTzx(info, std::span(&raw_tape, 1));
  // Drawing is checked on a few bytes files, the likeliest screens: each
  // costs as much as a scan.
  int drawn = 0;
  for (const MemoryFile& file : files) {
    const bool bytes_file = !file.extracted.empty() && static_cast<uint8_t>(file.extracted[0]) == 3;
    CheckScreen(file.extracted, bytes_file && drawn++ < 4);
  }

  // The catalogue: the cartridge line and an empty one, then the entries.
  const MemoryCatalogue& catalogue = outputs.catalogue();
  const std::vector<MemoryCatalogue::Line>& lines = catalogue.lines();
  Check(catalogue.open_line().empty(), "the catalogue ends inside a line");
  Check(lines.size() >= 2, "the catalogue has no cartridge line");
  const MemoryCatalogue::Line cartridge_line = {"NAME CARTRIDGE: ", "*",
                                                std::string(layout.Bytes(4, 10)), "*"};
  Check(lines[0] == cartridge_line && lines[1].empty(), "the cartridge line is wrong");
  size_t entries = 0;
  for (const MemoryCatalogue::Line& line : lines) {
    if (line.size() < 2 || !line[1].starts_with(" :")) continue;
    ++entries;
    Check(entries <= found, "more catalogue entries than files found");
    const MemoryFile& file = files[entries - 1];
    const int64_t first = walk.files[entries - 1].sector * kSectorSize;
    const MemoryCatalogue::Line title = {NumberItem(static_cast<int64_t>(entries)),
                                         std::string(KindText(layout.Byte(first + kDataAt))), "*",
                                         file.name, "*"};
    Check(line == title, "a catalogue entry's title is not its file's number, kind and name");
  }
  Check(entries == found - (last_cut_short ? 1 : 0),
        "the catalogue's entries are not the files found");
  Check(ReportLinesOf(catalogue) == expected_lines,
        "the catalogue's lines on incomplete files, damaged records, syntax changes, data "
        "lengths and missing tapes are not what was reported");
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // no mode byte: nothing to run
  kestrel::RunOnce(data, size);
  return 0;
}

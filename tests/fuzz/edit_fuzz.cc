// A libFuzzer target over the cartridge edits, in memory: a cartridge image,
// then a run of edits applied to it in turn, each to what the one before left.
//
// Input, at fixed places so that mutations of one part leave the others be:
//   byte 0    the image: bits 0-1 its kind, bits 2-7 (times four) a number of
//             sectors; kind 0 the bytes after the edits as sectors (the last
//             one padded with zeros), that many free sectors of zeros put in
//             before the last of them; kind 1 the same with every sector of
//             the input's sealed, so that its descriptors hold records; kind 2
//             the random cartridge of the seed in bytes 2-3; kind 3 a blank
//             cartridge of 10 and more sectors, as format makes it
//   byte 1    the write-protect byte of kinds 0 and 1
//   bytes 2-3 the random cartridge's seed
//   byte 4    how many bytes the edits take, from byte 5 on
//   the rest  the image's bytes, for kinds 0 and 1
// Each edit is an operation byte (modulo 5: relabel, autostart, add, remove,
// rename) and its arguments; a name is a byte choosing one of the record
// names on the image (bit 6: with its trailing blanks cut), or with bit 7 set
// a name of its own, its low four bits the length of the bytes after it. An
// argument past the end of the edits' bytes reads as 0.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when an edit
//   - gives another result for the same image a second time;
//   - is refused but gives an image or sectors written;
//   - is made, and changes the image's length, its write-protect byte or a
//     byte of a sector not among the sectors written, writes a sector twice,
//     or leaves a sector damaged that was not damaged before;
//   - is made, and a sector written does not read as the edit leaves it:
//     relabel and rename keep every verdict, autostart and add leave a used
//     sector (add writes free ones only), remove a free one;
//   - relabel: a sector does not carry the label; autostart: a copy of
//     record 0 does not carry the line;
//   - add: an added file, wherever nothing else on the standard sectors
//     carries its name, does not convert back to its tape byte for byte;
//   - remove: a name removed is still found; rename: the old name is still
//     found, or the new one is not found in exactly the file's sectors.
// With KESTREL_FUZZ_SHOW=1 a replay prints each edit and how it went.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/little_endian.h"
#include "cartridge/cartridge_edit.h"
#include "cartridge/cartridge_file.h"
#include "cartridge/cartridge_image.h"
#include "cartridge/file_sectors.h"
#include "cartridge/scan_cartridge.h"
#include "cartridge/sector.h"
#include "fuzz/fuzz_support.h"
#include "support/memory_scan_outputs.h"
#include "tape/tape_block.h"
#include "testkit/random_cartridge.h"

namespace kestrel {
namespace {

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "edit_fuzz finding: %s\n", what.c_str());
  std::abort();
}

void Check(bool holds, const std::string& what) {
  if (!holds) Finding(what);
}

constexpr size_t kHeaderSize = 5;

// The edits' bytes, read in turn; 0 past their end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  uint8_t Byte() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  int Word() {
    const int low = Byte();
    return low + 256 * Byte();
  }
  std::string Bytes(size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(Byte()));
    return bytes;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

std::string ImageOf(const uint8_t* data, size_t size, size_t edits_end) {
  const uint8_t kind = data[0] & 3;
  const size_t count = static_cast<size_t>(data[0] >> 2) * 4;
  if (kind == 2) return RandomCartridge(static_cast<uint32_t>(data[2] | data[3] << 8));
  if (kind == 3) {
    return FormattedCartridge(
        "fuzz", std::min(kMinFormatSectors + static_cast<int>(count), kMaxFormatSectors));
  }
  std::string bytes(reinterpret_cast<const char*>(data) + edits_end, size - edits_end);
  const size_t sector_size = static_cast<size_t>(kSectorSize);
  bytes.resize((bytes.size() + sector_size - 1) / sector_size * sector_size, '\0');
  if (kind == 1) {
    for (int index = 0; index < SectorsIn(bytes); ++index) SealSector(SectorAt(bytes, index));
  }
  std::string image = MakeImage(bytes, count);
  image.push_back(static_cast<char>(data[1]));
  return image;
}

// The record names on the image (sectors whose descriptor claims 1 to 512
// bytes, whatever their checksums), in image order, each once.
std::vector<std::string> NamesOn(std::string_view image) {
  std::vector<std::string> names;
  for (int index = 0; index < SectorsIn(image); ++index) {
    const std::optional<RecordDescriptor> record = DecodeDescriptor(SectorAt(image, index));
    if (!record || !record->HoldsRecord()) continue;
    const std::string name(record->name);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// A name as the input chooses it, of at most `longest` bytes.
std::string ChooseName(Reader& in, const std::vector<std::string>& names, size_t longest) {
  const uint8_t choice = in.Byte();
  if ((choice & 0x80) != 0 || names.empty()) {
    return in.Bytes(std::min(static_cast<size_t>(choice & 0x0F), longest));
  }
  std::string name = names[choice % names.size()];
  if ((choice & 0x40) != 0) name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// One file of a tape: its header block and its data block.
std::string TapeFileOf(Reader& in, const std::vector<std::string>& names) {
  const uint8_t type_byte = in.Byte();
  TapeHeader header;
  header.type = type_byte < 0xF0 ? type_byte % 5 : type_byte;
  header.name = PaddedName(ChooseName(in, names, 10));
  const int length = in.Word() % 3000;
  const uint8_t first = in.Byte();
  const uint8_t step = in.Byte();
  header.parameter1 = in.Word();
  header.parameter2 = in.Word();
  if (header.type == 4 && (type_byte & 0x80) == 0) header.parameter1 = header.parameter2 = 0;
  std::string data(static_cast<size_t>(length), '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<char>(first + i * step + (i >> 8));
  }
  header.data_length = length;
  return MakeHeaderBlock(header) + MakeDataBlock(data);
}

// The scan's files, each with its tape, and those it had trouble with.
class Converted : public ScanReporter {
 public:
  explicit Converted(std::string_view image) {
    const CartridgeImage cartridge(
        std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    ScanCartridge(cartridge, RunMode::kConvert, outputs_, *this);
  }
  // True when a file named `name` converted whole to `tape`.
  bool Holds(std::string_view name, std::string_view tape) const {
    for (const testing::MemoryFile& file : outputs_.files()) {
      if (file.name == name && file.tape == tape && !troubled_.contains(file.index)) return true;
    }
    return false;
  }

 private:
  void FileFound(int, std::string_view) override {}
  void FileIncomplete(int file_index, int) override { troubled_.insert(file_index); }
  void RecordDamaged(int file_index, int) override { troubled_.insert(file_index); }
  void FormsRewritten(int, int) override {}
  void FileWithoutTape(int file_index, TapeRefusal) override { troubled_.insert(file_index); }

  testing::MemoryScanOutputs outputs_;
  std::set<int> troubled_;
};

// True when no sector of the standard ones but `sectors` has a descriptor
// naming `name` with a record, whatever its checksums: the scan then gathers
// the file from `sectors` alone.
bool NameOnlyIn(std::string_view image, std::string_view name, const std::vector<int>& sectors) {
  const int standard = std::min(SectorsIn(image), static_cast<int>(kSectorCount));
  for (const int index : sectors) {
    if (index >= standard) return false;
  }
  for (int index = 0; index < standard; ++index) {
    if (std::find(sectors.begin(), sectors.end(), index) != sectors.end()) continue;
    const std::optional<RecordDescriptor> record = DecodeDescriptor(SectorAt(image, index));
    if (record && record->HoldsRecord() && record->name == name) return false;
  }
  return true;
}

enum class Op { kRelabel, kAutostart, kAdd, kRemove, kRename };
constexpr const char* kOpNames[] = {"relabel", "autostart", "add", "remove", "rename"};

// What every edit made must hold, whatever it was.
void CheckWritten(Op op, std::string_view before, const CartridgeEdit& edit) {
  const std::string what = std::string(kOpNames[static_cast<int>(op)]) + ": ";
  const std::string& after = edit.image;
  Check(after.size() == before.size(), what + "the image's length changed");
  Check(after.back() == before.back(), what + "the write-protect byte changed");
  const int count = SectorsIn(before);
  std::vector<bool> written(static_cast<size_t>(count), false);
  for (const int index : edit.sectors) {
    Check(index >= 0 && index < count, what + "a sector written lies outside the image");
    Check(!written[static_cast<size_t>(index)], what + "a sector is written twice");
    written[static_cast<size_t>(index)] = true;
  }
  for (int index = 0; index < count; ++index) {
    const std::string_view old_sector = SectorAt(before, index);
    const std::string_view new_sector = SectorAt(after, index);
    const std::string where = what + "sector " + std::to_string(index) + " ";
    if (!written[static_cast<size_t>(index)]) {
      Check(old_sector == new_sector, where + "changed, not being among the sectors written");
      continue;
    }
    const SectorVerdict old_verdict = JudgeSector(old_sector);
    const SectorVerdict new_verdict = JudgeSector(new_sector);
    Check(!IsDamaged(new_verdict) || IsDamaged(old_verdict), where + "was damaged by the edit");
    switch (op) {
      case Op::kRelabel:
      case Op::kRename:
        Check(new_verdict == old_verdict, where + "reads otherwise than before");
        break;
      case Op::kAutostart:
        Check(new_verdict == SectorVerdict::kUsed, where + "is not a used sector");
        break;
      case Op::kAdd:
        Check(old_verdict == SectorVerdict::kFree, where + "was not free");
        Check(new_verdict == SectorVerdict::kUsed, where + "is not a used sector");
        break;
      case Op::kRemove:
        Check(new_verdict == SectorVerdict::kFree, where + "is not free");
        break;
    }
  }
}

bool SameEdit(const CartridgeEdit& a, const CartridgeEdit& b) {
  return a.image == b.image && a.sectors == b.sectors && a.problem == b.problem &&
         a.notes == b.notes;
}

// Makes the edit `make` twice and checks what any edit must hold.
template <typename Make>
CartridgeEdit Twice(Op op, std::string_view image, const Make& make) {
  CartridgeEdit edit = make(image);
  if (std::getenv("KESTREL_FUZZ_SHOW") != nullptr) {
    std::fprintf(stderr, "%s: %s, %zu sectors written\n", kOpNames[static_cast<int>(op)],
                 edit.ok() ? "made" : edit.problem.c_str(), edit.sectors.size());
  }
  Check(SameEdit(edit, make(image)),
        std::string(kOpNames[static_cast<int>(op)]) + ": a second run gives another result");
  if (!edit.ok()) {
    Check(edit.image.empty() && edit.sectors.empty(),
          std::string(kOpNames[static_cast<int>(op)]) + ": a refusal gives an image or sectors");
    return edit;
  }
  CheckWritten(op, image, edit);
  return edit;
}

std::string RelabelStep(Reader& in, const std::string& image) {
  const std::string label = in.Bytes(in.Byte() % 13);
  const CartridgeEdit edit =
      Twice(Op::kRelabel, image, [&](std::string_view at) { return RelabelCartridge(at, label); });
  if (!edit.ok()) return image;
  Check(edit.sectors.size() == static_cast<size_t>(SectorsIn(image)),
        "relabel: not every sector is written");
  for (const int index : edit.sectors) {
    Check(SectorAt(edit.image, index).substr(sector::kCartridgeName, sector::kNameLength) ==
              PaddedName(label),
          "relabel: a sector does not carry the label");
  }
  return edit.image;
}

std::string AutostartStep(Reader& in, const std::string& image) {
  const std::string name = ChooseName(in, NamesOn(image), 12);
  const int word = in.Word();
  const std::optional<int> line =
      word >= 0xFF00 ? std::nullopt : std::optional<int>(word % 10100 - 50);
  const CartridgeEdit edit = Twice(
      Op::kAutostart, image, [&](std::string_view at) { return SetAutostartLine(at, name, line); });
  if (!edit.ok()) return image;
  Check(!edit.sectors.empty(), "autostart: no sector written");
  for (const int index : edit.sectors) {
    const std::string_view sector = SectorAt(edit.image, index);
    Check(little_endian::ReadWord(sector, sector::kRecordData + 7) == line.value_or(0xFFFF),
          "autostart: record 0 does not carry the line");
    Check(DecodeDescriptor(sector)->name == PaddedName(name),
          "autostart: a sector of another name is written");
  }
  return edit.image;
}

std::string AddStep(Reader& in, const std::string& image) {
  const std::vector<std::string> names = NamesOn(image);
  std::vector<PackTape> tapes;
  std::vector<std::string> file_tapes;
  const int tape_count = 1 + in.Byte() % 2;
  for (int tape = 0; tape < tape_count; ++tape) {
    PackTape& made = tapes.emplace_back();
    made.shown_name = "t" + std::to_string(tape) + ".tap";
    const int files = 1 + in.Byte() % 3;
    for (int file = 0; file < files; ++file) {
      file_tapes.push_back(TapeFileOf(in, names));
      made.bytes += file_tapes.back();
    }
  }
  const TapeCartridgeFiles read = CartridgeFilesFromTapes(tapes);
  if (!read.ok()) return image;
  Check(read.files.size() == file_tapes.size(), "add: the tapes' files are not read one by one");
  const CartridgeEdit edit =
      Twice(Op::kAdd, image, [&](std::string_view at) { return AddFiles(at, read.files); });
  if (!edit.ok()) return image;
  const Converted converted(edit.image);
  size_t next = 0;
  for (size_t file = 0; file < read.files.size(); ++file) {
    const CartridgeFile& added = read.files[file];
    const auto records = static_cast<size_t>(added.RecordCount());
    Check(next + records <= edit.sectors.size(), "add: too few sectors written");
    const std::vector<int> sectors(edit.sectors.begin() + static_cast<ptrdiff_t>(next),
                                   edit.sectors.begin() + static_cast<ptrdiff_t>(next + records));
    next += records;
    std::vector<int> in_order = sectors;
    std::sort(in_order.begin(), in_order.end());
    Check(FindFileSectors(edit.image, added.name).sectors == in_order,
          "add: the file is not found in its sectors alone");
    if (NameOnlyIn(edit.image, added.name, sectors)) {
      Check(converted.Holds(added.name, file_tapes[file]),
            "add: an added file does not convert back to its tape");
    }
  }
  Check(next == edit.sectors.size(), "add: more sectors written than the files take");
  return edit.image;
}

std::string RemoveStep(Reader& in, const std::string& image) {
  const std::vector<std::string> on_image = NamesOn(image);
  std::vector<std::string> names;
  const int count = 1 + in.Byte() % 3;
  for (int i = 0; i < count; ++i) names.push_back(PaddedName(ChooseName(in, on_image, 10)));
  const CartridgeEdit edit =
      Twice(Op::kRemove, image, [&](std::string_view at) { return RemoveFiles(at, names); });
  if (!edit.ok()) {
    Check(
        std::any_of(names.begin(), names.end(),
                    [&](const std::string& name) { return !FindFileSectors(image, name).found(); }),
        "remove: refused, though every name is found");
    return image;
  }
  for (const std::string& name : names) {
    Check(!FindFileSectors(edit.image, name).found(), "remove: a name removed is still found");
  }
  return edit.image;
}

std::string RenameStep(Reader& in, const std::string& image) {
  const std::vector<std::string> on_image = NamesOn(image);
  const std::string old_name = PaddedName(ChooseName(in, on_image, 10));
  const std::string new_name = PaddedName(ChooseName(in, on_image, 10));
  const CartridgeEdit edit = Twice(
      Op::kRename, image, [&](std::string_view at) { return RenameFile(at, old_name, new_name); });
  const FileSectors file = FindFileSectors(image, old_name);
  if (!edit.ok()) {
    Check(!file.found() || FindFileSectors(image, new_name).found(),
          "rename: refused, though the old name is found and the new one is not");
    return image;
  }
  Check(!FindFileSectors(edit.image, old_name).found(), "rename: the old name is still found");
  Check(FindFileSectors(edit.image, new_name).sectors == file.sectors,
        "rename: the new name is not found in the file's sectors");
  return edit.image;
}

void RunOnce(const uint8_t* data, size_t size) {
  const size_t edits_end = std::min(size, kHeaderSize + data[4]);
  std::string image = ImageOf(data, size, edits_end);
  Reader in(
      std::string_view(reinterpret_cast<const char*>(data) + kHeaderSize, edits_end - kHeaderSize));
  while (!in.done()) {
    switch (static_cast<Op>(in.Byte() % 5)) {
      case Op::kRelabel:
        image = RelabelStep(in, image);
        break;
      case Op::kAutostart:
        image = AutostartStep(in, image);
        break;
      case Op::kAdd:
        image = AddStep(in, image);
        break;
      case Op::kRemove:
        image = RemoveStep(in, image);
        break;
      case Op::kRename:
        image = RenameStep(in, image);
        break;
    }
  }
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kestrel::kHeaderSize) return 0;
  kestrel::RunOnce(data, size);
  return 0;
}

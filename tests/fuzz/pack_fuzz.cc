// A libFuzzer target packing arbitrary bytes as tapes, in-process.
//
// Input: the first byte, mod 4 plus 1, is how many tapes the rest is cut
// into, in equal parts (the last taking what is over), so that names and
// blocks meet across tapes; its bit 2 packs them for a microdrive, the
// loaders rewritten.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when a pack
//   - is refused with words that do not name a tape and block;
//   - gives an image that is not 254 sectors and a write-protect byte of 0,
//     or has a sector whose descriptor or data checksum does not hold;
//   - gives an image whose conversion reports an incomplete file or a file
//     without a tape, or whose files' tapes joined are not the tapes joined
//     (for a microdrive: whose files are not as many as the tapes').
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/pack_cartridge.h"
#include "cartridge/scan_cartridge.h"

namespace kestrel {
namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "pack_fuzz finding: %s\n", what);
  std::abort();
}

// The conversion's output kept in memory: the tapes joined, and whether any
// file came out incomplete or without a tape.
class JoinedTapes : public ScanOutputs, public ScanReporter, public TextSink {
 public:
  std::string joined;
  int files = 0;
  bool trouble = false;

 private:
  bool IsScreen() const override { return false; }
  int Column() const override { return column_; }
  void Write(std::string_view bytes) override { column_ += static_cast<int>(bytes.size()); }
  void LineEnd() override { column_ = 0; }
  TextSink& Catalogue() override { return *this; }
  void BeginFile(int, std::string_view) override {}
  void WriteExtracted(int, std::string_view) override {}
  void WriteTape(int, std::string_view blocks) override {
    joined.append(blocks);
    ++files;
  }
  void FileFound(int, std::string_view) override {}
  void FileIncomplete(int, int) override { trouble = true; }
  void RecordDamaged(int, int) override { trouble = true; }
  void FormsRewritten(int, int) override {}
  void FileWithoutTape(int, TapeRefusal) override { trouble = true; }

  int column_ = 0;
};

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  if (size == 0) return 0;
  const size_t count = static_cast<size_t>(data[0] % 4) + 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<PackTape> tapes;
  std::string all;
  for (size_t i = 0; i < count; ++i) {
    const size_t part = rest.size() / count;
    const std::string_view bytes =
        i + 1 == count ? rest.substr(i * part) : rest.substr(i * part, part);
    tapes.push_back({"t" + std::to_string(i + 1) + ".tap", std::string(bytes)});
    all.append(bytes);
  }

  const bool for_microdrive = (data[0] & 4) != 0;
  const PackResult packed = PackTapes(tapes, "fuzz", for_microdrive);
  if (!packed.ok()) {
    if (packed.problem.find(".tap: block ") == std::string::npos)
      Finding("a refusal names no block");
    return 0;
  }
  const std::string& image = packed.image;
  if (static_cast<int64_t>(image.size()) != kStandardImageLength || image.back() != '\0') {
    Finding("not a standard image");
  }
  const CartridgeImage cartridge(
      std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
  for (int64_t sector = 0; sector < kSectorCount; ++sector) {
    if (!cartridge.ChecksumsHold(sector * kSectorSize)) Finding("a sector is not sound");
  }
  JoinedTapes converted;
  ScanCartridge(cartridge, RunMode::kConvert, converted, converted);
  if (converted.trouble) Finding("a file came out incomplete or without a tape");
  if (for_microdrive) {
    if (converted.files != packed.file_count) Finding("a file went missing");
  } else if (converted.joined != all) {
    Finding("the conversion does not give the tapes back");
  }
  return 0;
}

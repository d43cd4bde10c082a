// A libFuzzer target over the reading of raw images: the input is every byte
// after a raw image's header (signature, version 0, the rest zeros), data and
// information runs as its length halves them, an odd length as it is.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when the reading
//   - gives an image and a problem, or neither;
//   - gives an image that is not whole sectors and a write-protect byte 0,
//     or a sector whose flags do not mark its blocks;
//   - names a damaged sector that does not read as damaged (or as the
//     formatting mark it is), or one outside the image;
//   - gives sectors that, written raw and read again, are not the same
//     sectors, or come back with lost blocks or damage.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cartridge/raw_image.h"
#include "cartridge/sector.h"

namespace kestrel {
namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "raw_image_fuzz: %s\n", what);
  std::abort();
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  std::string raw(static_cast<size_t>(kRawHeaderSize), '\0');
  raw.replace(0, kRawSignature.size(), kRawSignature);
  raw.append(reinterpret_cast<const char*>(data), size);

  const RawReading reading = ReadRawImage(raw);
  if (reading.problem.empty() == reading.image.empty()) Finding("an image and a problem, or none");
  if (reading.image.empty()) return 0;

  const std::string& image = reading.image;
  if (image.size() % kSectorSize != 1 || image.back() != '\0') Finding("not whole sectors");
  if (!SectorsUnmarkedForRaw(image).empty()) Finding("a sector whose flags mark no blocks");
  for (const DamagedSector& damaged : reading.damaged) {
    if (damaged.index < 0 || damaged.index >= SectorsIn(image)) Finding("a damaged sector outside");
    const SectorVerdict verdict = JudgeSector(SectorAt(image, damaged.index));
    if (!IsDamaged(verdict) && verdict != SectorVerdict::kFormattingMark) {
      Finding("a damaged sector that reads sound");
    }
  }

  const RawReading again = ReadRawImage(WriteRawImage(image, {"fuzz", "Spectrum", "", 7}));
  if (!again.problem.empty() || again.image != image) Finding("written and read, not the same");
  if (!again.lost.empty() || !again.damaged.empty()) Finding("written and read, lost or damaged");
  if (again.header.usage_count != 7 || again.header.creator != "fuzz") Finding("header changed");
  return 0;
}

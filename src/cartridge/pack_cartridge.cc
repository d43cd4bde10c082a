#include "cartridge/pack_cartridge.h"

#include "cartridge/cartridge_edit.h"

namespace kestrel {

PackResult PackTapes(const std::vector<PackTape>& tapes, std::string_view label) {
  PackResult result;
  const TapeCartridgeFiles read = CartridgeFilesFromTapes(tapes);
  if (!read.ok()) {
    result.problem = read.problem;
    return result;
  }
  CartridgeEdit added =
      AddFiles(FormattedCartridge(label, static_cast<int>(kSectorCount)), read.files);
  if (!added.ok()) {
    result.problem = added.problem;
    return result;
  }
  result.image = std::move(added.image);
  result.file_count = static_cast<int>(read.files.size());
  result.sector_count = static_cast<int>(added.sectors.size());
  return result;
}

}  // namespace kestrel

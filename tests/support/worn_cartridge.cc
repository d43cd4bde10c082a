/*
 * Builds the twenty-sector worn cartridge image from one chain of CartridgeBuilder calls, one call
 * for each sector kind listed in the header, and keeps the program's BASIC bytes in a
 * function-local static so that every call gets the same string.
 */
#include "support/worn_cartridge.h"

#include "testkit/cartridge_builder.h"

namespace kestrel::testing {

const std::string& WornProgramBasic() {
  // Built on the first call and kept for the whole run, so the returned reference never dangles.
  static const std::string basic(700, '\x0E');
  return basic;
}

std::string WornCartridge(uint8_t write_protect_byte) {
  // Sector 7's data starts with "L", so it is not a copy of damaged sector 6.
  return CartridgeBuilder("work")
      .SetSectorCount(20)
      .AddFile("run", ProgramFile(WornProgramBasic(), 10))
      .AddFile("code", CodeFile(32768, std::string(600, 'c')))
      .PlaceRecord(5, 0, "", "", 0x02)
      .PlaceRecord(6, 1, "lost", std::string(512, 'l'), 0x04)
      .DamageSector(6)
      .PlaceRecord(7, 0, "lost", "L" + std::string(511, 'l'), 0x04)
      .PlaceRecord(8, 3, "lost", "end", 0x06)
      .PlaceRecord(10, 2, "old", std::string(512, 'o'), 0x00)
      .SetRecordLength(10, 0)
      .DamageSector(10)
      .SetTrailingByte(write_protect_byte)
      .Build();
}

}  // namespace kestrel::testing

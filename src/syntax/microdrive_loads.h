// Tape loads made to load from the cartridge in microdrive 1: LOAD "name"
// becomes LOAD *"m";1;"name", keeping whatever follows the name, with the
// line's length and the program's following the inserted bytes.
#ifndef KESTREL_SYNTAX_MICRODRIVE_LOADS_H_
#define KESTREL_SYNTAX_MICRODRIVE_LOADS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// What goes right after the keyword: *"m";1; with the 1 followed by its
// hidden stored number (0E 00 00 01 00 00), without which the Interface 1
// finds no drive number: 13 bytes.
inline constexpr std::string_view kDriveOneForm{"*\"m\";1\x0E\x00\x00\x01\x00\x00;", 13};

// One load to rewrite, placed as TapeLoad places it, and the name it is to
// load (its bytes; a quote in it is written twice).
struct LoadRewrite {
  size_t keyword_at = 0;
  size_t name_at = 0;
  size_t name_end = 0;
  std::string name;
};

struct MicrodriveLoads {
  std::string data;        // the program's lines, then its variables as they were
  int program_length = 0;  // the lines' bytes
  // The keywords (by keyword_at) of the rewrites left undone: their line
  // would pass 65,535 bytes.
  std::vector<size_t> too_long;
  int rewritten = 0;
};

// Rewrites the loads `rewrites` of the program `data` (its first
// `program_length` bytes the lines, the rest its variables). Every stored
// number and every other byte is copied as it is.
MicrodriveLoads RewriteTapeLoads(std::string_view data, int program_length,
                                 const std::vector<LoadRewrite>& rewrites);

}  // namespace kestrel

#endif  // KESTREL_SYNTAX_MICRODRIVE_LOADS_H_

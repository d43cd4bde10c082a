// A small cartridge as one in use leaves it, for the tests of edits: every
// kind of sector an edit must keep as it was.
#ifndef KESTREL_TESTS_SUPPORT_WORN_CARTRIDGE_H_
#define KESTREL_TESTS_SUPPORT_WORN_CARTRIDGE_H_

#include <cstdint>
#include <string>

namespace kestrel::testing {

// The BASIC bytes of the program "run" (700 bytes).
const std::string& WornProgramBasic();

// Twenty sectors:
//   0-1    "run", a program starting at line 10 (WornProgramBasic)
//   2-3    "code", a code file of 600 bytes at 32768
//   5      a formatting mark
//   6-8    "lost", a data file of records 1 (sector 6, its data checksum
//          failing), 0 and 3; record 2 is missing
//   10     a free sector left by an erased file, its stale data's checksum
//          failing
// and the write-protect byte `write_protect_byte`.
std::string WornCartridge(uint8_t write_protect_byte = 0);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_WORN_CARTRIDGE_H_

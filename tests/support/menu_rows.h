// The menu screen's first 18 rows as the user sees them, trailing blanks
// removed: what the in-process run and the real terminal must both show.
#ifndef KESTREL_TESTS_SUPPORT_MENU_ROWS_H_
#define KESTREL_TESTS_SUPPORT_MENU_ROWS_H_

#include <string>
#include <vector>

namespace kestrel::testing {

inline const std::vector<std::string> kMenuRows = {
    "",
    std::string(28, ' ') + "(C) 2026 KESTREL_b2",
    "",
    std::string(14, ' ') + "written by the KESTREL developers 2026",
    "",
    "     CONVERTS A VIRTUAL MICRODRIVE CARTRIDGE FILE TO A ZX SPECTRUM TAPE FILE",
    "",
    "",
    "",
    "",
    "",
    "1-cartridge catalogue",
    "2-convertion: file .MDR to file .TAP",
    "3-convertion: .MDR to .TAP with removal of ZX INTERFACE 1 load/save/merge syntax",
    "",
    "",
    "4-info",
    "x to exit",
};

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_MENU_ROWS_H_

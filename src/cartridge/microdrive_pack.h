// Tapes made ready to load from a cartridge: before packing, every BASIC
// program's tape loads become microdrive loads on drive 1, each naming the
// file the tape would have given it; files whose names repeat get names of
// their own (a cartridge keeps one file of a name); and what cannot work
// beside the Interface 1 is told with its reason.
#ifndef KESTREL_CARTRIDGE_MICRODRIVE_PACK_H_
#define KESTREL_CARTRIDGE_MICRODRIVE_PACK_H_

#include <string>
#include <vector>

#include "cartridge/cartridge_file.h"

namespace kestrel {

// Where a program sits with the Interface 1's system variables, and without.
inline constexpr int kTapeProgramAddress = 23755;
// The bytes a microdrive channel takes while a file loads through it.
inline constexpr int kMicrodriveChannelSize = 595;
// What a loader needs below RAMTOP besides its program and the channel to
// load from a cartridge, as measured on an emulated Spectrum with an
// Interface 1: with CLEAR n the loads work when n is at least 23813, the
// program's bytes, 595 and this; one less stops the first of them with
// "4 Out of memory". Its variables do not count: CLEAR removes them.
inline constexpr int kMicrodriveLoadMargin = 166;

struct MicrodriveReady {
  // What was done, one line each: "\"run\": 2 loads rewritten",
  // "\"game\" (games.tap: block 5) is named \"game1\"".
  std::vector<std::string> done;
  // What cannot load from a microdrive, and why, one line each, the tape
  // and program named: "games.tap: block 1: \"run\": line 20: a LOAD left
  // as it is: inside a FOR loop".
  std::vector<std::string> warnings;
};

// Rewrites the programs of `files` (in tape order) and renames their
// repeated names, as said above.
//   - A load with a name of a file packed keeps it (the new name, if that
//     file was renamed); a load with the empty name takes the next file of
//     its kind along the tapes from its program's place (each load after
//     the one before, in line order). A load inside a FOR loop, after an
//     IF, with a name held in an expression, naming no file, or with no
//     file left to take is left as it is, and so is every load after it.
//   - A VERIFY of a SAVE in the same line stays; SAVE always does.
//   - Memory: a loader whose first CLEAR leaves too little room for its
//     program at kPackedProgramAddress, a channel and the margin is told
//     with the bytes missing.
//   - Fixed addresses: a USR, PEEK or POKE of a plain number inside the
//     program where it sits without the Interface 1 is told.
MicrodriveReady MakeMicrodriveReady(std::vector<PackedTapeFile>& files);

// The words for a tape that does not read whole (`reading.problem`) when
// the blocks that break it follow a program on that tape: its loader reads
// them with its own machine code and must be changed by hand. The problem
// as it is otherwise.
std::string MachineCodeLoaderProblem(const PackReading& reading);

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_MICRODRIVE_PACK_H_

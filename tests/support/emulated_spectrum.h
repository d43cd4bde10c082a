// A 48K Spectrum with an Interface 1, emulated by fuse-sdl from the Debian
// package fuse-emulator-sdl without a window or sound, for tests that check
// what the real machine makes of the cartridges and tapes this program
// writes: a cartridge in microdrive 1 and a tape in the player, one command
// line typed, and the machine's RAM and screen read back when it is done.
//
// The emulator runs the Spectrum and Interface 1 ROMs from the folder
// ../shared/roms beside the source tree (or $KESTREL_SPECTRUM_ROMS); they are
// for the tests only. Keys are typed by a debugger breakpoint on the ROM's
// key input routine, which puts the next code in LAST_K and sets bit 5 of
// FLAGS as the keyboard interrupt would; the run ends when the machine next
// waits for a key (the command has finished, with its report shown), when
// the processor reaches a chosen address, or at a frame limit. Tapes load
// through the emulator's ROM traps, at once; the microdrive turns at its own
// speed, with the emulator running as fast as the processor allows.
#ifndef KESTREL_TESTS_SUPPORT_EMULATED_SPECTRUM_H_
#define KESTREL_TESTS_SUPPORT_EMULATED_SPECTRUM_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::testing {

inline constexpr std::string_view kSpectrumHint =
    "install the Debian package fuse-emulator-sdl and put 48.rom and if1-2.rom in "
    "../shared/roms beside the source tree or in the folder $KESTREL_SPECTRUM_ROMS names";

// The folder holding 48.rom and if1-2.rom.
std::string SpectrumRomFolder();

// Why no Spectrum can be emulated here (fuse-sdl or a ROM missing), with the
// hint; "" when one can.
std::string SpectrumMissing();

// Skips the test, saying why, when no Spectrum can be emulated here.
#define KESTREL_SKIP_WITHOUT_SPECTRUM()                                                \
  do {                                                                                 \
    if (const std::string why = ::kestrel::testing::SpectrumMissing(); !why.empty()) { \
      GTEST_SKIP() << why;                                                             \
    }                                                                                  \
  } while (false)

struct SpectrumSetup {
  std::string cartridge;  // an image for microdrive 1 ("" for none); a copy is used
  std::string tape;       // a .tap image in the tape player ("" for none)
  // The command line typed after the machine has started: character codes
  // and keyword tokens (LOAD is 0xEF), as the line editor takes them. ENTER
  // is typed after it.
  std::string line;
  // The run ends at this frame (50 a second of the emulated machine's time)
  // if nothing else has ended it. Generous: it only stops a machine that
  // never comes back.
  int frame_limit = 60000;
  // When 16384..65535: the run also ends when the processor reaches this
  // address after the line was entered.
  int stop_address = -1;
};

enum class SpectrumEnd {
  kNotRun,          // the emulator did not run to the end of the run (see error)
  kWaitingForKey,   // the line has been run and the machine waits for a key
  kReachedAddress,  // the processor reached the stop address
  kFrameLimit,      // neither happened before the frame limit
};

struct SpectrumRun {
  std::string error;  // why the emulator gave no memory back; "" otherwise
  SpectrumEnd end = SpectrumEnd::kNotRun;
  int frames = 0;   // the frames since the machine was switched on
  std::string ram;  // the 49152 bytes from 16384 when the run ended
  // The 24 screen rows as text, read with the ROM's character set: a cell
  // that holds no character (inverse cells count as the character) is "?",
  // trailing blanks removed.
  std::vector<std::string> rows;

  bool ok() const { return error.empty(); }
  uint8_t Peek(int address) const;  // 16384..65535
  int Word(int address) const;      // low byte first
  std::string Memory(int address, int length) const;
  // The report the ROM shows, e.g. "0 OK, 0:1" or "M RAMTOP no good, 10:1":
  // the lowest screen row that is not blank.
  std::string Report() const;
  // The end, the frames and the screen: for a failure message.
  std::string Describe() const;
};

// Switches the emulated machine on, types `setup.line` and ENTER once it
// waits for keys, and runs until one of the ends above.
SpectrumRun RunSpectrum(const SpectrumSetup& setup);

// System variables the tests read.
namespace sysvar {
inline constexpr int kErrNr = 23610;  // the report code less one; 255 for OK
inline constexpr int kProg = 23635;   // where the BASIC program starts
inline constexpr int kVars = 23627;   // where its variables start
inline constexpr int kELine = 23641;  // the line being edited, after the variables
inline constexpr int kRamtop = 23730;
}  // namespace sysvar

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_EMULATED_SPECTRUM_H_

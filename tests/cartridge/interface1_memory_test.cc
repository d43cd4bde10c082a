// How much memory a loader leaves room for under the Interface 1: the
// smallest CLEAR with which `CLEAR n: LOAD *"m";1;"scr"SCREEN$:
// LOAD *"m";1;"code"CODE` still loads from a cartridge, found by running the
// loader in an emulated Spectrum, beside the same loader from tape.
//
// With the Interface 1 the program starts at 23813 (PROG) once its 58 bytes
// of system variables exist, which the first microdrive command makes, and
// each LOAD *"m" opens a 595-byte microdrive channel below the program while
// it loads. For a loader of P bytes the smallest CLEAR that works is
//   from a cartridge: 23813 + P + 595 + kCartridgeMargin
//   from tape:        23755 + P + kTapeMargin
// and one less gives "M RAMTOP no good" or "4 Out of memory".
// MeasuresTheSmallestClear (run it with --gtest_also_run_disabled_tests)
// searches for the smallest CLEAR by halving, for the record; the suite
// checks the boundary the formula gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cartridge/microdrive_pack.h"
#include "cartridge/pack_cartridge.h"
#include "support/emulated_spectrum.h"
#include "support/loader_lines.h"
#include "support/tape_bytes.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"

namespace kestrel {
namespace {

using testing::RunSpectrum;
using testing::SpectrumEnd;
using testing::SpectrumRun;
using testing::SpectrumSetup;
using testing::TapeOf;

constexpr int kCodeStart = 30000;

enum class Medium { kTape, kCartridge };

// 10 CLEAR n: LOAD ...SCREEN$: LOAD ...CODE, from the medium, and when
// `padding` is not 0 a line 20 REM of that many characters after it.
std::string Loader(Medium medium, int clear, int padding) {
  const BasicLine line = testing::ScreenAndCodeLoader(
      clear,
      medium == Medium::kCartridge ? std::optional(testing::MicrodriveNames{"scr", "code"})
                                   : std::nullopt,
      std::nullopt);
  std::vector<BasicLine> lines = {line};
  if (padding > 0)
    lines.push_back(
        BasicLine(20).Keyword(token::kRem).Text(std::string(static_cast<size_t>(padding), 'x')));
  return BasicProgram(lines);
}

std::string Files() {
  std::string screen(6912, '\x55');
  return TapeOf(3, "scr", screen, 16384, 32768) +
         TapeOf(3, "code", "\xC9\x01\x02\x03", kCodeStart, 32768);
}

// A string variable b$ of `length` characters, as the variables area holds
// it: 0x42, the length, the characters.
std::string StringVariable(int length) {
  std::string bytes = {'\x42', static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
  return bytes + std::string(static_cast<size_t>(length), 'v');
}

struct LoaderSize {
  int padding = 0;          // the characters of line 20's REM; 0 for no line 20
  int variable_length = 0;  // b$'s length when the file carries variables; 0 for none
};

SpectrumRun RunLoader(Medium medium, int clear, LoaderSize size) {
  const std::string program = Loader(medium, clear, size.padding);
  const std::string variables =
      size.variable_length > 0 ? StringVariable(size.variable_length) : "";
  const std::string tape =
      TapeOf(0, "run", program + variables, 10, static_cast<int>(program.size())) + Files();
  SpectrumSetup setup;
  if (medium == Medium::kCartridge) {
    const PackResult packed = PackTapes({{"loader.tap", tape}}, "memory");
    EXPECT_TRUE(packed.ok()) << packed.problem;
    setup.cartridge = packed.image;
    setup.line = "\xEF*\"m\";1;\"run\"";
  } else {
    setup.tape = tape;
    setup.line = "\xEF\"\"";
  }
  return RunSpectrum(setup);
}

bool Loads(const SpectrumRun& run) {
  return run.ok() && run.end == SpectrumEnd::kWaitingForKey && run.Report().starts_with("0 OK,") &&
         run.Memory(kCodeStart, 4) == "\xC9\x01\x02\x03";
}

// Where the program starts, without and with the Interface 1's variables,
// the microdrive channel each LOAD *"m" opens, and the room the loads need
// above the program besides: measured by MeasuresTheSmallestClear.
// The cartridge's are the product's own, with which pack --microdrive tells
// a loader that lacks room.
constexpr int kBasicProg = kTapeProgramAddress;
constexpr int kInterface1Prog = kPackedProgramAddress;
constexpr int kMicrodriveChannel = kMicrodriveChannelSize;
constexpr int kTapeMargin = 154;
constexpr int kCartridgeMargin = kMicrodriveLoadMargin;

struct BoundaryCase {
  Medium medium;
  LoaderSize size;
  std::string refusal;  // the report one below the smallest CLEAR
};

class Interface1ClearTest : public ::testing::TestWithParam<BoundaryCase> {};

// The variables a loader file carries do not count: its CLEAR removes them.
INSTANTIATE_TEST_SUITE_P(
    Loaders, Interface1ClearTest,
    ::testing::Values(BoundaryCase{Medium::kTape, {0, 0}, "4 Out of memory, 10:3"},
                      BoundaryCase{Medium::kTape, {1000, 0}, "4 Out of memory, 10:3"},
                      BoundaryCase{Medium::kCartridge, {0, 0}, "4 Out of memory, 10:2"},
                      BoundaryCase{Medium::kCartridge, {1000, 0}, "4 Out of memory, 10:2"},
                      BoundaryCase{Medium::kCartridge, {0, 300}, "4 Out of memory, 10:2"}));

TEST_P(Interface1ClearTest, TheSmallestClearIsTheProgramTheChannelAndTheMargin) {
  KESTREL_SKIP_WITHOUT_SPECTRUM();
  const BoundaryCase& c = GetParam();
  const int length = static_cast<int>(Loader(c.medium, 29999, c.size.padding).size());
  const int prog = c.medium == Medium::kTape ? kBasicProg : kInterface1Prog;
  const int smallest = c.medium == Medium::kTape
                           ? prog + length + kTapeMargin
                           : prog + length + kMicrodriveChannel + kCartridgeMargin;

  const SpectrumRun loads = RunLoader(c.medium, smallest, c.size);
  EXPECT_TRUE(Loads(loads)) << loads.Describe();
  EXPECT_EQ(loads.Word(testing::sysvar::kProg), prog);
  EXPECT_EQ(loads.Word(testing::sysvar::kRamtop), smallest);

  const SpectrumRun refused = RunLoader(c.medium, smallest - 1, c.size);
  ASSERT_TRUE(refused.ok()) << refused.error;
  EXPECT_EQ(refused.end, SpectrumEnd::kWaitingForKey) << refused.Describe();
  EXPECT_EQ(refused.Report(), c.refusal) << refused.Describe();
}

// The smallest n in lo+1..hi for which `good(n)` holds, `good` false at lo
// and true at hi.
template <typename Good>
int Smallest(int lo, int hi, Good good) {
  while (hi - lo > 1) {
    const int middle = (lo + hi) / 2;
    (good(middle) ? hi : lo) = middle;
  }
  return hi;
}

TEST(Interface1MemoryTest, DISABLED_MeasuresTheSmallestClear) {
  KESTREL_SKIP_WITHOUT_SPECTRUM();
  for (Medium medium : {Medium::kTape, Medium::kCartridge}) {
    for (LoaderSize size :
         {LoaderSize{0, 0}, LoaderSize{200, 0}, LoaderSize{1000, 0}, LoaderSize{0, 300}}) {
      const int length = static_cast<int>(Loader(medium, 29999, size.padding).size());
      ASSERT_TRUE(Loads(RunLoader(medium, 29999, size)));
      const int loads =
          Smallest(23755, 29999, [&](int clear) { return Loads(RunLoader(medium, clear, size)); });
      const int clears = Smallest(23755, loads, [&](int clear) {
        return !RunLoader(medium, clear, size).Report().starts_with("M RAMTOP no good");
      });
      const SpectrumRun run = RunLoader(medium, loads, size);
      std::printf(
          "%-9s P=%4d V=%3d: smallest CLEAR that loads %d = PROG %d + P + %d; %d gives \"%s\"; "
          "CLEAR is refused below %d (\"%s\")\n",
          medium == Medium::kTape ? "tape" : "cartridge", length,
          size.variable_length > 0 ? size.variable_length + 3 : 0, loads,
          run.Word(testing::sysvar::kProg), loads - run.Word(testing::sysvar::kProg) - length,
          loads - 1, RunLoader(medium, loads - 1, size).Report().c_str(), clears,
          RunLoader(medium, clears - 1, size).Report().c_str());
    }
  }
}

}  // namespace
}  // namespace kestrel

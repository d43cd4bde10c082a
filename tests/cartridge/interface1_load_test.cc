// The cartridges this program packs, loaded by an emulated Spectrum with an
// Interface 1: a loader with a screen and a code block gives the machine the
// same memory from the cartridge as from the tape it was packed from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartridge/pack_cartridge.h"
#include "support/emulated_spectrum.h"
#include "support/loader_lines.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"

namespace kestrel {
namespace {

using testing::RunSpectrum;
using testing::SameBytes;
using testing::SpectrumEnd;
using testing::SpectrumRun;
using testing::SpectrumSetup;
using testing::TapeOf;
namespace sysvar = testing::sysvar;

constexpr int kScreen = 16384;
constexpr int kScreenSize = 6912;
constexpr int kCodeStart = 30000;
constexpr int kMarkerAt = 30100;
// Where the program area starts on a 48K Spectrum, and where it starts once
// the Interface 1 has made its system variables.
constexpr int kBasicProg = 23755;
constexpr int kInterface1Prog = 23813;

// A screen of bytes in no simple order, attributes without FLASH so that the
// screen holds still.
std::string ScreenPattern() {
  std::string screen;
  for (int i = 0; i < kScreenSize; ++i) {
    const int byte = i < 6144 ? (i * 37 + i / 251) & 0xFF : (i * 11) & 0x7F;
    screen.push_back(static_cast<char>(byte));
  }
  return screen;
}

// LD A,0x5A; LD (30100),A; LD HL,0x4B45; LD (30101),HL; RET: the marker
// 5A 45 4B at 30100, outside the block itself.
std::string MarkerCode() {
  return std::string("\x3E\x5A\x32\x94\x75\x21\x45\x4B\x22\x95\x75\xC9", 12);
}
const std::string kMarker = "\x5A\x45\x4B";

// A character row of a screen: its 8 pixel lines, then its attributes.
std::string CharacterRow(const std::string& screen, int row) {
  std::string bytes;
  for (int line = 0; line < 8; ++line) {
    bytes +=
        screen.substr(static_cast<size_t>(((row / 8) << 11) | (line << 8) | ((row % 8) << 5)), 32);
  }
  return bytes + screen.substr(static_cast<size_t>(6144 + 32 * row), 32);
}

std::string LoaderTape(const std::string& program) {
  return TapeOf(0, "run", program, 10, static_cast<int>(program.size()));
}

std::string FilesTape() {
  return TapeOf(3, "scr", ScreenPattern(), kScreen, 32768) +
         TapeOf(3, "code", MarkerCode(), kCodeStart, 32768);
}

// 10 CLEAR 29999: LOAD ""SCREEN$: LOAD ""CODE: RANDOMIZE USR 30000
std::string TapeLoader() {
  return testing::ScreenAndCodeLoader(29999, std::nullopt, kCodeStart).Bytes();
}

// The same loader with the loads from microdrive 1:
// 10 CLEAR 29999: LOAD *"m";1;"scr"SCREEN$: LOAD *"m";1;"code"CODE:
//    RANDOMIZE USR 30000
std::string CartridgeLoader() {
  return testing::ScreenAndCodeLoader(29999, testing::MicrodriveNames{"scr", "code"}, kCodeStart)
      .Bytes();
}

// LOAD "" and LOAD *"m";1;"run" as typed: the keyword's token, the rest as
// characters.
const std::string kLoadFromTape = "\xEF\"\"";
const std::string kLoadFromCartridge = "\xEF*\"m\";1;\"run\"";

SpectrumRun LoadFromTape(const std::string& tape) {
  SpectrumSetup setup;
  setup.tape = tape;
  setup.line = kLoadFromTape;
  return RunSpectrum(setup);
}

SpectrumRun LoadFromCartridge(const std::string& cartridge) {
  SpectrumSetup setup;
  setup.cartridge = cartridge;
  setup.line = kLoadFromCartridge;
  return RunSpectrum(setup);
}

// The rows of a screen after a load from tape that the ROM's announcements
// of headers ("Bytes: code") wrote over; none from a cartridge.
bool Announced(const std::string& row) {
  for (const char* kind : {"Program: ", "Bytes: ", "Number array: ", "Character array: "}) {
    if (row.starts_with(kind)) return true;
  }
  return false;
}

// Both runs ended well, and with the same screen (but for the tape's
// announcements) and the same code and marker in memory.
void ExpectSameMemory(const SpectrumRun& from_tape, const SpectrumRun& from_cartridge,
                      const std::string& report) {
  for (const SpectrumRun* run : {&from_tape, &from_cartridge}) {
    ASSERT_TRUE(run->ok()) << run->error;
    ASSERT_EQ(run->end, SpectrumEnd::kWaitingForKey) << run->Describe();
    EXPECT_EQ(run->Report(), report) << run->Describe();
    EXPECT_EQ(run->Memory(kCodeStart, 12), MarkerCode());
    EXPECT_EQ(run->Memory(kMarkerAt, 3), kMarker);
    EXPECT_EQ(run->Word(sysvar::kRamtop), 29999);
  }
  const std::string loaded = ScreenPattern();
  for (int row = 0; row < 22; ++row) {
    const std::string cartridge_row =
        CharacterRow(from_cartridge.Memory(kScreen, kScreenSize), row);
    EXPECT_TRUE(SameBytes(cartridge_row, CharacterRow(loaded, row))) << "row " << row;
    if (Announced(from_tape.rows[static_cast<size_t>(row)])) continue;
    EXPECT_TRUE(SameBytes(cartridge_row, CharacterRow(from_tape.Memory(kScreen, kScreenSize), row)))
        << "row " << row << "\n"
        << from_cartridge.Describe() << from_tape.Describe();
  }
}

TEST(Interface1LoadTest, TheLoaderLeavesTheSameMemoryFromTapeAndFromItsPackedCartridge) {
  KESTREL_SKIP_WITHOUT_SPECTRUM();
  const std::string tape = LoaderTape(TapeLoader()) + FilesTape();
  const PackResult packed = PackTapes({{"loader.tap", tape}}, "loader", true);
  ASSERT_TRUE(packed.ok()) << packed.problem;
  EXPECT_EQ(packed.warnings, std::vector<std::string>{});

  const SpectrumRun from_tape = LoadFromTape(tape);
  const SpectrumRun from_cartridge = LoadFromCartridge(packed.image);
  ExpectSameMemory(from_tape, from_cartridge, "0 OK, 10:4");
  // The loader as packed is the microdrive one, and is where the Interface
  // 1's system variables, made by the first microdrive command, move it.
  EXPECT_EQ(from_tape.Word(sysvar::kProg), kBasicProg);
  EXPECT_EQ(from_cartridge.Word(sysvar::kProg), kInterface1Prog);
  EXPECT_EQ(from_cartridge.Memory(kInterface1Prog, static_cast<int>(CartridgeLoader().size())),
            CartridgeLoader());
}

TEST(Interface1LoadTest, EveryLoaderShapePackedForAMicrodriveLoadsAsFromItsTape) {
  KESTREL_SKIP_WITHOUT_SPECTRUM();
  const auto program = [](const std::string& name, const std::string& lines) {
    return TapeOf(0, name, lines, 10, static_cast<int>(lines.size()));
  };
  // 10 LOAD "": a program that loads the next one, which starts itself.
  const std::string boot = BasicLine(10).Keyword(token::kLoad).Text("\"\"").Bytes();
  // The usual loader, by names.
  const std::string named = BasicLine(10)
                                .Keyword(token::kClear)
                                .Number(29999)
                                .Text(":")
                                .Keyword(token::kLoad)
                                .Text("\"scr\"")
                                .Keyword(token::kScreenString)
                                .Text(":")
                                .Keyword(token::kLoad)
                                .Text("\"code\"")
                                .Keyword(token::kCode)
                                .Text(":")
                                .Keyword(token::kRandomize)
                                .Keyword(token::kUsr)
                                .Number(kCodeStart)
                                .Bytes();
  const struct {
    std::string what;
    std::string tape;
    std::string report;
  } cases[] = {
      {"two programs chaining", program("run", boot) + program("main", TapeLoader()) + FilesTape(),
       "0 OK, 10:4"},
      {"loads by name", program("run", named) + FilesTape(), "0 OK, 10:4"},
      {"a blank name and a name repeated",
       program("run", TapeLoader()) + TapeOf(3, "", ScreenPattern(), kScreen, 32768) +
           TapeOf(3, "run", MarkerCode(), kCodeStart, 32768),
       "0 OK, 10:4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PackResult packed = PackTapes({{"game.tap", c.tape}}, "game", true);
    ASSERT_TRUE(packed.ok()) << packed.problem;
    EXPECT_EQ(packed.warnings, std::vector<std::string>{});
    ExpectSameMemory(LoadFromTape(c.tape), LoadFromCartridge(packed.image), c.report);
  }
}

// The harness itself: a typed line's output read off the screen, and the two
// other ends of a run.
TEST(EmulatedSpectrumTest, TypesTheLineAndReadsTheScreenAndTheReport) {
  KESTREL_SKIP_WITHOUT_SPECTRUM();
  SpectrumSetup setup;
  setup.line = "\xF5\"kestrel\";6*7";  // PRINT "kestrel";6*7
  const SpectrumRun run = RunSpectrum(setup);
  ASSERT_TRUE(run.ok()) << run.error;
  ASSERT_EQ(run.end, SpectrumEnd::kWaitingForKey) << run.Describe();
  EXPECT_EQ(run.rows.at(0), "kestrel42") << run.Describe();
  EXPECT_EQ(run.Report(), "0 OK, 0:1");
  EXPECT_EQ(run.Peek(sysvar::kErrNr), 255);
  EXPECT_EQ(run.Word(sysvar::kProg), kBasicProg);
}

TEST(EmulatedSpectrumTest, EndsAtTheStopAddressOrAtTheFrameLimit) {
  KESTREL_SKIP_WITHOUT_SPECTRUM();
  SpectrumSetup setup;
  setup.line =
      "\xF4"
      "30000,201:\xF9\xC0"
      "30000";  // POKE 30000,201: RANDOMIZE USR 30000
  setup.stop_address = kCodeStart;
  const SpectrumRun stopped = RunSpectrum(setup);
  ASSERT_TRUE(stopped.ok()) << stopped.error;
  EXPECT_EQ(stopped.end, SpectrumEnd::kReachedAddress) << stopped.Describe();
  EXPECT_EQ(stopped.Peek(kCodeStart), 0xC9);

  setup.line =
      "\xF2"
      "0";  // PAUSE 0 waits for a key without asking for one
  setup.stop_address = -1;
  setup.frame_limit = 500;
  const SpectrumRun paused = RunSpectrum(setup);
  ASSERT_TRUE(paused.ok()) << paused.error;
  EXPECT_EQ(paused.end, SpectrumEnd::kFrameLimit) << paused.Describe();
  EXPECT_GE(paused.frames, 500);
}

}  // namespace
}  // namespace kestrel

// The cartridges this program packs, loaded by an emulated Spectrum with an
// Interface 1: a loader with a screen and a code block gives the machine the
// same memory from the cartridge as from the tape it was packed from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartridge/pack_cartridge.h"
#include "support/emulated_spectrum.h"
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
  return BasicLine(10)
      .Keyword(token::kClear)
      .Number(29999)
      .Text(":")
      .Keyword(token::kLoad)
      .Text("\"\"")
      .Keyword(token::kScreenString)
      .Text(":")
      .Keyword(token::kLoad)
      .Text("\"\"")
      .Keyword(token::kCode)
      .Text(":")
      .Keyword(token::kRandomize)
      .Keyword(token::kUsr)
      .Number(kCodeStart)
      .Bytes();
}

// The same loader with the loads from microdrive 1:
// 10 CLEAR 29999: LOAD *"m";1;"scr"SCREEN$: LOAD *"m";1;"code"CODE:
//    RANDOMIZE USR 30000
std::string CartridgeLoader() {
  return BasicLine(10)
      .Keyword(token::kClear)
      .Number(29999)
      .Text(":")
      .Keyword(token::kLoad)
      .Microdrive(1, "scr")
      .Keyword(token::kScreenString)
      .Text(":")
      .Keyword(token::kLoad)
      .Microdrive(1, "code")
      .Keyword(token::kCode)
      .Text(":")
      .Keyword(token::kRandomize)
      .Keyword(token::kUsr)
      .Number(kCodeStart)
      .Bytes();
}

std::string Packed(const std::string& tape) {
  const PackResult packed = PackTapes({{"loader.tap", tape}}, "loader");
  EXPECT_TRUE(packed.ok()) << packed.problem;
  return packed.image;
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

TEST(Interface1LoadTest, TheLoaderLeavesTheSameMemoryFromTapeAndFromItsPackedCartridge) {
  KESTREL_SKIP_WITHOUT_SPECTRUM();
  const SpectrumRun from_tape = LoadFromTape(LoaderTape(TapeLoader()) + FilesTape());
  ASSERT_TRUE(from_tape.ok()) << from_tape.error;
  ASSERT_EQ(from_tape.end, SpectrumEnd::kWaitingForKey) << from_tape.Describe();
  EXPECT_EQ(from_tape.Report(), "0 OK, 10:4") << from_tape.Describe();

  const SpectrumRun from_cartridge =
      LoadFromCartridge(Packed(LoaderTape(CartridgeLoader()) + FilesTape()));
  ASSERT_TRUE(from_cartridge.ok()) << from_cartridge.error;
  ASSERT_EQ(from_cartridge.end, SpectrumEnd::kWaitingForKey) << from_cartridge.Describe();
  EXPECT_EQ(from_cartridge.Report(), "0 OK, 10:4") << from_cartridge.Describe();

  // Nothing but the report is printed over the screen loaded from the
  // cartridge. From tape the ROM also announces the code block's header on
  // the screen already loaded ("Bytes: code"); every other character row is
  // the same after both.
  const std::string loaded = ScreenPattern();
  int announced = 0;
  for (int row = 0; row < 24; ++row) {
    const std::string cartridge_row =
        CharacterRow(from_cartridge.Memory(kScreen, kScreenSize), row);
    if (row < 22) {
      EXPECT_TRUE(SameBytes(cartridge_row, CharacterRow(loaded, row))) << "row " << row;
    }
    if (from_tape.rows[static_cast<size_t>(row)].starts_with("Bytes: code")) {
      ++announced;
      continue;
    }
    EXPECT_TRUE(SameBytes(cartridge_row, CharacterRow(from_tape.Memory(kScreen, kScreenSize), row)))
        << "row " << row << "\n"
        << from_cartridge.Describe() << from_tape.Describe();
  }
  EXPECT_EQ(announced, 1) << from_tape.Describe();
  for (const SpectrumRun* run : {&from_tape, &from_cartridge}) {
    EXPECT_EQ(run->Memory(kCodeStart, 12), MarkerCode());
    EXPECT_EQ(run->Memory(kMarkerAt, 3), kMarker);
    EXPECT_EQ(run->Word(sysvar::kRamtop), 29999);
  }
  // The Interface 1's system variables are made by the first microdrive
  // command, and move the program up.
  EXPECT_EQ(from_tape.Word(sysvar::kProg), kBasicProg);
  EXPECT_EQ(from_cartridge.Word(sysvar::kProg), kInterface1Prog);
  EXPECT_EQ(from_cartridge.Memory(kInterface1Prog, static_cast<int>(CartridgeLoader().size())),
            CartridgeLoader());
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

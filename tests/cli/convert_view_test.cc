// "kestrel convert --view" and "--tzx" through the built program: screens
// drawn as PNG, read back by libpng and compared pixel for pixel with the
// screen bytes read here on their own; TZX images read by tzxlist and walked
// block by block, their data the bytes of the ".tap" files beside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/fuse_tools.h"
#include "support/png_reader.h"
#include "support/test_support.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::CliOutcome;
using testing::DecodedPng;
using testing::DecodePng;
using testing::ParseTzxlist;
using testing::RunCli;
using testing::TempDir;
using testing::ToolRun;
using testing::TzxBlock;
using testing::Tzxlist;

// The BASIC line 10 STOP.
const std::string kStopLine("\x00\x0A\x02\x00\xE2\x0D", 6);

// The low byte of each draw of a seeded mt19937 gives the same bytes on every run, so a failing
// picture can be repeated. Different seeds give different screens.
std::string RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The colour the Spectrum shows at (x, y) of `screen`: the display file's
// address takes y's bits in the order 7 6 2 1 0 5 4 3, then the column.
uint32_t ScreenPixel(const std::string& screen, int x, int y) {
  // Takes y's bits 7-6 to address bits 12-11, bits 2-0 to 10-8, bits 5-3 to 7-5, and the column x
  // / 8 to 4-0. For example, x = 8 and y = 65 give 2048 + 256 + 0 + 1 = 2305.
  const int address = (y & 0xC0) << 5 | (y & 0x07) << 8 | (y & 0x38) << 2 | x >> 3;
  const int bits = static_cast<uint8_t>(screen[static_cast<size_t>(address)]);
  // The attribute area starts after the 6144 bitmap bytes and has one byte per 8x8 cell, 32 cells
  // to a row. For example, x = 8 and y = 65 read byte 6144 + 8 * 32 + 1 = 6401.
  const int attribute =
      static_cast<uint8_t>(screen[static_cast<size_t>(6144 + (y >> 3) * 32 + (x >> 3))]);
  // FLASH (bit 7) in its first phase changes nothing.
  const bool ink = (bits >> (7 - (x & 7)) & 1) != 0;
  // Ink is attribute bits 0-2 and paper is bits 3-5, so a set bitmap bit picks the ink colour.
  const int colour = ink ? attribute & 7 : attribute >> 3 & 7;
  // BRIGHT (bit 6) picks full level 0xFF; otherwise the level is 0xD7.
  const uint32_t level = (attribute & 0x40) != 0 ? 0xFF : 0xD7;
  // Colour bit 2 goes to bits 16-23, bit 4 to bits 8-15 and bit 1 to bits 0-7. For example, colour
  // 6 without BRIGHT gives 0xD7D700.
  return ((colour & 2) != 0 ? level << 16 : 0) | ((colour & 4) != 0 ? level << 8 : 0) |
         ((colour & 1) != 0 ? level : 0);
}

// Every pixel of `png` against `screen`, with a white frame around it when
// `border`.
void ExpectScreenPicture(const std::string& png, const std::string& screen, bool border) {
  const DecodedPng picture = DecodePng(png);
  ASSERT_EQ(picture.error, "");
  // The border adds 32 pixels on each side and 24 above and below: 256 + 64 = 320 and 192 + 48 =
  // 240.
  ASSERT_EQ(picture.width, border ? 320 : 256);
  ASSERT_EQ(picture.height, border ? 240 : 192);
  const int left = border ? 32 : 0;
  const int top = border ? 24 : 0;
  int wrong = 0;
  std::string first_wrong;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int sx = x - left;
      const int sy = y - top;
      const bool inside = sx >= 0 && sx < 256 && sy >= 0 && sy < 192;
      // Outside the screen the expected colour is 0xD7D7D7, which is colour 7 without BRIGHT.
      const uint32_t expected = inside ? ScreenPixel(screen, sx, sy) : 0xD7D7D7;
      // Every mismatch is counted, but only the first one's position is kept, so a wholly wrong
      // picture gives one short message.
      if (picture.At(x, y) != expected && wrong++ == 0) {
        first_wrong = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels wrong, the first at " << first_wrong;
}

TEST(CliConvertViewTest, ScreensAreDrawnPixelForPixel) {
  // Random bytes hold every colour, bright or not, and FLASH cells.
  const std::string screen = RandomBytes(6912, 1);
  // A second seed makes the two screens differ, so one screen's picture cannot pass as the
  // other's.
  const std::string other = RandomBytes(6912, 2);
  TempDir dir;
  // Three files are 6912-byte code files, at different load addresses. Files of 6911 and 6913
  // bytes, and a program of 6912 bytes, must all get no picture.
  dir.Write("pics.mdr", CartridgeBuilder("pics")
                            .AddFile("title", CodeFile(16384, screen))
                            .AddFile("run", ProgramFile(kStopLine, 10))
                            .AddFile("loaded", CodeFile(40000, other))
                            .AddFile("short", CodeFile(16384, screen.substr(1)))
                            .AddFile("long", CodeFile(16384, screen + "x"))
                            .AddFile("basic", ProgramFile(std::string(6912, '\0')))
                            .Build());
  for (const bool border : {false, true}) {
    SCOPED_TRACE(border ? "with a border" : "without a border");
    std::vector<std::string> args = {"convert", "--view", "--strip-syntax",
                                     "-o",      "out",    "pics.mdr"};
    // The insert puts "--border" among the options, before "--strip-syntax".
    if (border) args.insert(args.begin() + 2, "--border");
    const CliOutcome run = RunCli(dir.path(), args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // No program here holds a form to rewrite, so "--strip-syntax" reports 0 forms rewritten.
    EXPECT_EQ(run.err,
              "kestrel: 1 cartridge, 6 files, 0 forms rewritten, 0 incomplete files, 0 damaged "
              "records, 0 files without a tape, 0 failed\n");
    std::vector<std::string> pictures;
    // Pictures are named by the file's place on the cartridge and its name, so only files 1 and 3
    // are expected.
    for (const std::string& name : dir.List("out/pics")) {
      if (name.ends_with(".png")) pictures.push_back(name);
    }
    // Only bytes files of 6912 bytes are screens.
    EXPECT_EQ(pictures, (std::vector<std::string>{"1 title.png", "3 loaded.png"}));
    ExpectScreenPicture(dir.Read("out/pics/1 title.png"), screen, border);
    ExpectScreenPicture(dir.Read("out/pics/3 loaded.png"), other, border);
  }
}

TEST(CliConvertViewTest, ACartridgeWithNoProgramOrScreenIsToldAndStillConverts) {
  TempDir dir;
  dir.Write("plain.mdr", CartridgeBuilder("plain")
                             .AddFile("nums", NumberArrayFile('a', {1, 2, 3}))
                             .AddFile("short", CodeFile(16384, std::string(6911, 'x')))
                             .Build());
  // With nothing to view, one line on stderr says so, yet the exit status is 0 and the usual files
  // are still written.
  const CliOutcome run = RunCli(dir.path(), {"convert", "--view", "plain.mdr"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err,
            "plain.mdr: nothing to view: no program or screen among its files\n"
            "kestrel: 1 cartridge, 2 files, 0 incomplete files, 0 damaged records, 0 files "
            "without a tape, 0 failed\n");
  // Each file gets ".bin" and ".tap", plus "catalog.txt" and "tape.tap". There is no ".png" and,
  // with no program, no ".bas".
  EXPECT_EQ(dir.List("plain"),
            (std::vector<std::string>{"1 nums.bin", "1 nums.tap", "2 short.bin", "2 short.tap",
                                      "catalog.txt", "tape.tap"}));
}

TEST(CliConvertViewTest, EveryProgramIsListedAsItIsConverted) {
  TempDir dir;
  // 10 STOP, 20 LOAD *"m";1;"game": with --strip-syntax the listing shows
  // the program as rewritten.
  const std::string microdrive_load =
      BasicLine(20).Keyword(token::kLoad).Microdrive(1, "game").Bytes();
  dir.Write("games.mdr", CartridgeBuilder("games")
                             .AddFile("run", ProgramFile(kStopLine + microdrive_load, 10))
                             .AddFile("code", CodeFile(32768, "code"))
                             .Build());
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip);
    std::vector<std::string> args = {"convert", "--view", "-o", "out", "games.mdr"};
    // Inserting at position 1 puts "--strip-syntax" right after the command word.
    if (strip) args.insert(args.begin() + 1, "--strip-syntax");
    const CliOutcome run = RunCli(dir.path(), args);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(dir.List("out/games"),
              (std::vector<std::string>{"1 run.bas", "1 run.bin", "1 run.tap", "2 code.bin",
                                        "2 code.tap", "catalog.txt", "tape.tap"}));
    std::string blanked;  // the 13 bytes of *"m";1; as blanks
    for (int i = 0; i < 13; ++i) blanked += "\\{32}";
    // The listing prints a space after each keyword. Without stripping, the Microdrive form stays
    // as written.
    EXPECT_EQ(dir.Read("out/games/1 run.bas"), strip ? "10 STOP \n20 LOAD " + blanked + "\"game\"\n"
                                                     : "10 STOP \n20 LOAD *\"m\";1;\"game\"\n");
  }
}

// A TZX image walked by the block IDs it holds.
struct WalkedBlock {
  // The block's TZX ID.
  int id = 0;
  std::string body;  // after the ID; for 0x10 the data alone
  // Stays -1 for every block but 0x10.
  int pause = -1;    // 0x10 only
};

std::vector<WalkedBlock> WalkTzx(const std::string& tzx) {
  std::vector<WalkedBlock> blocks;
  // The 10-byte TZX header: the signature and the version.
  EXPECT_EQ(tzx.substr(0, 10), std::string("ZXTape!\x1A\x01\x14", 10));
  // Reads past the end give 0 instead of going out of bounds. The length check below then reports
  // the block as cut short.
  auto byte = [&](size_t at) { return at < tzx.size() ? static_cast<uint8_t>(tzx[at]) : 0; };
  // Fields are little-endian.
  auto word = [&](size_t at) { return byte(at) + 256 * byte(at + 1); };
  size_t at = 10;
  while (at < tzx.size()) {
    WalkedBlock block;
    block.id = byte(at++);
    size_t length = 0;
    switch (block.id) {
      case 0x10:
        // Block 0x10 holds the pause word, then the data length word, then the data.
        block.pause = word(at);
        length = static_cast<size_t>(word(at + 2));
        at += 4;
        break;
      // Block 0x30 has a one-byte length.
      case 0x30:
        length = byte(at++);
        break;
      // Block 0x32 has a two-byte length.
      case 0x32:
        length = static_cast<size_t>(word(at));
        at += 2;
        break;
      case 0x33:
        // The length counts the count byte, then 3 bytes per entry. `at` is not advanced, so the
        // body keeps the count byte.
        length = 1 + 3 * static_cast<size_t>(byte(at));
        break;
      default:
        // Any other ID stops the walk, since its length cannot be read here.
        ADD_FAILURE() << "block 0x" << std::hex << block.id << " written";
        return blocks;
    }
    // Keeps substr from returning a short body that would match by mistake.
    if (at + length > tzx.size()) {
      ADD_FAILURE() << "block cut short";
      return blocks;
    }
    block.body = tzx.substr(at, length);
    at += length;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The blocks of a ".tap", without their length fields.
std::vector<std::string> TapBlocks(const std::string& tap) {
  std::vector<std::string> blocks;
  // Each block is a two-byte little-endian length and then its bytes. A single trailing byte ends
  // the loop, and substr cuts a short last block.
  for (size_t at = 0; at + 2 <= tap.size();) {
    const size_t length = static_cast<uint8_t>(tap[at]) + 256u * static_cast<uint8_t>(tap[at + 1]);
    blocks.push_back(tap.substr(at + 2, length));
    at += 2 + length;
  }
  return blocks;
}

struct FileTape {
  std::string description;
  std::string tap;  // the file's ".tap" as convert wrote it
};

// `tzx` holds the archive info and the hardware entry, then per file its
// description and its two blocks, as read by this walk and by tzxlist.
void ExpectTzx(const TempDir& dir, const std::string& path, const std::vector<FileTape>& files) {
  SCOPED_TRACE(path);
  const std::vector<WalkedBlock> blocks = WalkTzx(dir.Read(path));
  // Two leading blocks, then per file one comment and the two tape blocks (header and data).
  ASSERT_EQ(blocks.size(), 2 + 3 * files.size());
  const std::string comment = std::string("converted by KESTREL ") + KESTREL_VERSION;
  EXPECT_EQ(blocks[0].id, 0x32);
  // An archive-info text entry is its type byte, a one-byte length, and the text.
  auto text = [](int id, const std::string& words) {
    return std::string(1, static_cast<char>(id)) + static_cast<char>(words.size()) + words;
  };
  // The body is a count of 3 entries: title (0x00), origin (0x08) and comment (0xFF). The title
  // and origin are fixed, so this fits only the "games" cartridge.
  EXPECT_EQ(blocks[0].body, "\x03" + text(0x00, "games") +
                                text(0x08, "Microdrive cartridge games.mdr") + text(0xFF, comment));
  EXPECT_EQ(blocks[1].id, 0x33);
  EXPECT_EQ(blocks[1].body, std::string("\x01\x01\x00\x00", 4));  // external storage: Microdrive
  for (size_t i = 0; i < files.size(); ++i) {
    // The pointer sits on the file's comment, and each `++block` below steps onto one of its two
    // data blocks.
    const WalkedBlock* block = &blocks[2 + 3 * i];
    EXPECT_EQ(block->id, 0x30);
    EXPECT_EQ(block->body, files[i].description);
    const std::vector<std::string> tap = TapBlocks(files[i].tap);
    ASSERT_EQ(tap.size(), 2u);
    for (const std::string& tap_block : tap) {
      ++block;
      EXPECT_EQ(block->id, 0x10);
      // Every data block is followed by a 1000 ms pause.
      EXPECT_EQ(block->pause, 1000);
      EXPECT_EQ(block->body, tap_block);
    }
  }

  // tzxlist reads the file on its own, so a fault shared by the walk above and the writer still
  // shows.
  const ToolRun listed = Tzxlist(dir.PathOf(path));
  ASSERT_TRUE(listed.ok()) << listed.error << listed.errors;
  const std::vector<TzxBlock> listing = ParseTzxlist(listed.output);
  ASSERT_EQ(listing.size(), blocks.size()) << listed.output;
  EXPECT_TRUE(listing[0].HasLine("Block type 0x32 (Archive Info)"));
  EXPECT_EQ(listing[0].Field("Full Title"), "games");
  EXPECT_EQ(listing[0].Field("Origin"), "Microdrive cartridge games.mdr");
  EXPECT_EQ(listing[0].Field("Comment"), comment);
  EXPECT_TRUE(listing[1].HasLine("Block type 0x33 (Hardware Information)"));
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(listing[2 + 3 * i].HasLine("Block type 0x30 (Comment)"));
    EXPECT_EQ(listing[2 + 3 * i].Field("Comment"), files[i].description);
    // The file's two data blocks follow its comment at 3i + 2.
    for (size_t j : {3 * i + 3, 3 * i + 4}) {
      EXPECT_TRUE(listing[j].HasLine("Block type 0x10 (Standard Speed Data)"));
      // The first four characters of the field, its checksum value, are dropped; the rest must
      // report a pass.
      EXPECT_EQ(listing[j].Field("Checksum").substr(4), " (PASS)");
      EXPECT_EQ(listing[j].Field("Pause length"), "1000 ms");
    }
  }
}

TEST(CliConvertTzxTest, EveryTzxHoldsItsFilesTapesWithTheirDescriptions) {
  TempDir dir;
  // This line holds the Microdrive form *"m";1;"game" that "--strip-syntax" must rewrite.
  const std::string microdrive_load("\x00\x14\x0E\x00\xEF*\"m\";1;\"game\"\x0D", 18);
  dir.Write("games.mdr", CartridgeBuilder("games")
                             .AddFile("run", ProgramFile(kStopLine + microdrive_load, 10))
                             .AddFile("long", DataFile(std::string(130 * 512 + 100, 'L')))
                             .AddFile("\x01x y", CodeFile(32768, "code"))
                             .AddFile("stream", DataFile("A" + std::string(100, 'd')))
                             .Build());
  const CliOutcome run =
      RunCli(dir.path(), {"convert", "--tzx", "--strip-syntax", "-o", "out", "games.mdr"});
  EXPECT_EQ(run.exit_status, 1);  // the long file gets no tape
  // The long file has only its ".bin", and it is missing from "tape.tzx" as well.
  EXPECT_EQ(
      dir.List("out/games"),
      (std::vector<std::string>{"1 run.bin", "1 run.tap", "1 run.tzx", "2 long.bin", "3 _x y.bin",
                                "3 _x y.tap", "3 _x y.tzx", "4 stream.bin", "4 stream.tap",
                                "4 stream.tzx", "catalog.txt", "tape.tap", "tape.tzx"}));
  const std::vector<FileTape> files = {{"Program: run", dir.Read("out/games/1 run.tap")},
                                       {"Bytes: \\x01x y", dir.Read("out/games/3 _x y.tap")},
                                       {"Data file: stream", dir.Read("out/games/4 stream.tap")}};
  // The rewritten program is what both tapes carry.
  EXPECT_NE(run.err.find(" 1 form rewritten,"), std::string::npos) << run.err;
  // The ".tap" carries the rewritten program, not the original form.
  EXPECT_EQ(files[0].tap.find("*\"m\""), std::string::npos);
  // "tape.tzx" holds every file that got a tape; each per-file ".tzx" holds only its own.
  ExpectTzx(dir, "out/games/tape.tzx", files);
  ExpectTzx(dir, "out/games/1 run.tzx", {files[0]});
  ExpectTzx(dir, "out/games/3 _x y.tzx", {files[1]});
  ExpectTzx(dir, "out/games/4 stream.tzx", {files[2]});
}

}  // namespace
}  // namespace kestrel

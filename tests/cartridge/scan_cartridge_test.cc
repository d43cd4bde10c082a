// The catalogue mode end to end in-process: what the scan writes to
// "catalog.txt", shows on the screen and leaves in the folder, for whole,
// empty, short and overlong images.
#include "cartridge/scan_cartridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::kSector;
using testing::RunInFolder;
using testing::TempDir;

// Ends every line, the last one included, with "\r\n", the line ending catalog.txt is expected to
// use; an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Detail lines under an entry start in column 15, after 14 spaces.
std::string Indent(std::string_view detail) { return std::string(14, ' ') + std::string(detail); }

// Record 0 of a cartridge holding one program, "run": 512 bytes, data length
// 1234, program length 1200, autostart line 10.
std::string RunRecord() {
  // The catalogue reads these fields from the header, so it shows data length 1234 even though
  // only 503 bytes follow; start 23755 is set but never shown.
  FileHeaderFields header;
  header.type = 0;
  header.data_length = 1234;
  header.start = 23755;
  header.program_length = 1200;
  header.autostart = 10;
  return HeaderedFile(header, std::string(503, '\x80'));
}

// The expected size is the sum of the lines with their "\r\n": 30 + 2 + 2 + 28 + 39 + 29 + 42 =
// 172.
TEST(ScanCartridgeTest, CatalogueOfOneProgramByteForByte) {
  TempDir dir;
  dir.Write("games.mdr", CartridgeBuilder("GAMES").PlaceRecord(0, 0, "run", RunRecord()).Build());
  // The input picks choice 1, names the image without its ".mdr", and gives the Enter that ends
  // the final wait.
  const auto outcome = RunInFolder(dir.path(), "1\ngames\n\n");
  ASSERT_FALSE(outcome.failure);
  const std::string catalogue = dir.Read("catalog.txt");
  EXPECT_EQ(catalogue, Lines({"NAME CARTRIDGE: *GAMES     *", "", "", " 1  :program: *run       *",
                              Indent("lenght data block: 1234"), Indent("autostart: 10"),
                              Indent("lenght basic program: 1200")}));
  EXPECT_EQ(catalogue.size(), 172u);
  EXPECT_EQ(outcome.Row(1), "name  1: run");
  EXPECT_EQ(outcome.Row(2), "");
  EXPECT_EQ(outcome.Row(3), "");
  EXPECT_EQ(outcome.Row(4), "DONE!");
  EXPECT_EQ(outcome.Row(5), "");  // the Enter that ended the wait
  // A whole image catalogued to its normal end leaves only the image and the catalogue; the work
  // directory "tap&data" is gone.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"catalog.txt", "games.mdr"}));
}

// Autostart 65535 and 32768 are both marked as no autostart, while 0 is shown plainly. A number
// array shows only its data length, and a character array's 50000 comes out unsigned. Bytes add a
// start address. A data file shows only its name, after the separator ":Data file :". A blank line
// parts entries, with none after the last.
TEST(ScanCartridgeTest, EntryOfEveryFileKind) {
  auto program = [](int autostart) {
    FileHeaderFields header;
    header.type = 0;
    header.program_length = 40000;
    header.autostart = autostart;
    return HeaderedFile(header, std::string(3, 'p'));
  };
  FileHeaderFields array;
  array.type = 1;
  FileHeaderFields chars;
  chars.type = 2;
  chars.data_length = 50000;  // shown unsigned
  TempDir dir;
  dir.Write("kinds.mdr", CartridgeBuilder("kinds")
                             .AddFile("noauto", program(65535))
                             .AddFile("zero", program(0))
                             .AddFile("edge", program(32768))
                             .AddFile("nums", HeaderedFile(array, "12345"))
                             .AddFile("chars", HeaderedFile(chars, "ab"))
                             .AddFile("screen", CodeFile(49152, std::string(600, 'c')))
                             .AddFile("notes", DataFile("Hello"))
                             .Build());
  RunInFolder(dir.path(), "1\nkinds\n\n");
  EXPECT_EQ(dir.Read("catalog.txt"), Lines({"NAME CARTRIDGE: *kinds     *",
                                            "",
                                            "",
                                            " 1  :program: *noauto    *",
                                            Indent("lenght data block: 3"),
                                            Indent("autostart: 65535(NO AUTOSTART)"),
                                            Indent("lenght basic program: 40000"),
                                            "",
                                            " 2  :program: *zero      *",
                                            Indent("lenght data block: 3"),
                                            Indent("autostart: 0"),
                                            Indent("lenght basic program: 40000"),
                                            "",
                                            " 3  :program: *edge      *",
                                            Indent("lenght data block: 3"),
                                            Indent("autostart: 32768(NO AUTOSTART)"),
                                            Indent("lenght basic program: 40000"),
                                            "",
                                            " 4  :number array: *nums      *",
                                            Indent("lenght data block: 5"),
                                            "",
                                            " 5  :character array: *chars     *",
                                            Indent("lenght data block: 50000"),
                                            "",
                                            " 6  :bytes: *screen    *",
                                            Indent("lenght data block: 600"),
                                            Indent("start address: 49152"),
                                            "",
                                            " 7  :Data file :*notes     *"}));
}

// Scramble(3) moves the twelve records around the loop, yet numbering still follows where each
// file's record 0 lies. Two-digit numbers keep the same layout, " 10  :" in the file and "name
// 10:" on the screen.
TEST(ScanCartridgeTest, FilesAreNumberedByTheirFirstRecordsPlace) {
  CartridgeBuilder builder("many");
  for (int i = 1; i <= 12; ++i) builder.AddFile("f" + std::to_string(i), DataFile("D"));
  // A later record whose first record is missing starts no file.
  builder.PlaceRecord(200, 1, "orphan", "DDD");
  TempDir dir;
  dir.Write("many.mdr", builder.Scramble(3).Build());
  const auto outcome = RunInFolder(dir.path(), "1\nmany\n\n");
  const std::string catalogue = dir.Read("catalog.txt");
  EXPECT_NE(catalogue.find("\r\n 10  :Data file :*"), std::string::npos);
  EXPECT_NE(catalogue.find("\r\n 12  :Data file :*"), std::string::npos);
  EXPECT_EQ(catalogue.find(" 13 "), std::string::npos);
  EXPECT_EQ(catalogue.find("orphan"), std::string::npos);
  EXPECT_EQ(outcome.Row(10).substr(0, 9), "name  10:");
}

// An empty image gives an empty name between the asterisks and no padding, with DONE! one row
// later than for a blank cartridge read in choice 2.
TEST(ScanCartridgeTest, EmptyImageAndCartridgeWithoutFiles) {
  TempDir dir;
  dir.Write("none.mdr", "");
  auto outcome = RunInFolder(dir.path(), "1\nnone\n\n");
  EXPECT_EQ(dir.Read("catalog.txt"), "NAME CARTRIDGE: **\r\n\r\n");
  EXPECT_EQ(outcome.Row(1), "");
  EXPECT_EQ(outcome.Row(2), "");
  EXPECT_EQ(outcome.Row(3), "DONE!");

  // Choice 2 also writes catalog.txt, and on a cartridge without files it leaves an empty
  // tape.tap.
  dir.Write("blank.mdr", CartridgeBuilder("blank").Build());
  outcome = RunInFolder(dir.path(), "2\nblank\n\n");
  EXPECT_EQ(dir.Read("catalog.txt"), "NAME CARTRIDGE: *blank     *\r\n\r\n");
  EXPECT_EQ(outcome.Row(1), "");
  EXPECT_EQ(outcome.Row(2), "DONE!");
  EXPECT_EQ(dir.Read("tape.tap"), "");
  EXPECT_TRUE(dir.Exists("tap&data")) << "the converting modes keep the work directory";
}

// A standard image cut to `length` bytes, with a program whose record 0 lies
// in sector 1 (sector 0 holds a data file).
struct ShortImageCase {
  // The number of bytes of the built image that are kept.
  int length;
  const char* last_row;  // the row that ends the screen
  // Whether "tap&data" is still there after the run.
  bool work_directory_kept;
  // The failure's code, or 0 when the run ends without one.
  int failure_code;
};

class ShortImageTest : public ::testing::TestWithParam<ShortImageCase> {};

// Every kept length is past sector 0, so the data file "first" is always catalogued; only the
// program in sector 1 is cut.
TEST_P(ShortImageTest, EndsAsTheImageRunsOut) {
  const ShortImageCase& c = GetParam();
  FileHeaderFields header;
  header.type = 0;
  header.autostart = 1;
  std::string image = CartridgeBuilder("short")
                          .PlaceRecord(0, 0, "first", DataFile("Hi"))
                          .PlaceRecord(1, 0, "prog", HeaderedFile(header, "xyz"))
                          .Build();
  // Resizing only truncates here, because every case keeps fewer bytes than the built image holds.
  image.resize(static_cast<size_t>(c.length));
  TempDir dir;
  dir.Write("short.mdr", image);
  const auto outcome = RunInFolder(dir.path(), "1\nshort\n\n");
  // A run with no failure counts as code 0, so one field covers both outcomes.
  EXPECT_EQ(outcome.failure ? outcome.failure->code() : 0, c.failure_code);
  std::vector<std::string> rows = outcome.Rows();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  EXPECT_EQ(rows.back(), c.last_row);
  EXPECT_EQ(dir.Exists("tap&data"), c.work_directory_kept);
  EXPECT_EQ(dir.Read("catalog.txt").find("*first     *") != std::string::npos, true);
}

// Only the normal end removes the work directory. The silent end and the failure stop both keep
// it, as do the cut names that still end with "FINE". Shown header fields (autostart, lengths) are
// what must be present for an entry; at kSector + 36 one is missing and the run stops with code 5.
INSTANTIATE_TEST_SUITE_P(Ends, ShortImageTest,
                         ::testing::Values(
                             // Byte 18 of sector 1 is the last byte: the normal end.
                             ShortImageCase{kSector + 19, "DONE!", false, 0},
                             // The name of the program is cut off.
                             ShortImageCase{kSector + 28, "FINE", true, 0},
                             ShortImageCase{kSector + 29, "FINE", true, 0},
                             // The type byte is the last byte: a silent end, no entry.
                             ShortImageCase{kSector + 31, "name  2: prog", true, 0},
                             // A header field to be shown is missing: the failure stop.
                             ShortImageCase{kSector + 36, "Error 5  at pgm-ctr: 2250", true, 5},
                             // Every field there: the whole entry, then the normal end.
                             ShortImageCase{kSector + 39, "DONE!", false, 0}));

// With 257 sectors, the file in sector 254 is still listed, but the scan ends silently before the
// one in sector 256. The empty row 3 after "name  2: b" and the kept work directory show that it
// did not reach DONE!.
TEST(ScanCartridgeTest, SilentEndAfterAFileBeyondSector253) {
  std::string image = CartridgeBuilder("long")
                          .SetSectorCount(257)
                          .PlaceRecord(0, 0, "a", DataFile("A"))
                          .PlaceRecord(254, 0, "b", DataFile("B"))
                          .PlaceRecord(256, 0, "c", DataFile("C"))
                          .Build();
  TempDir dir;
  dir.Write("long.mdr", image);
  const auto outcome = RunInFolder(dir.path(), "1\nlong\n\n");
  EXPECT_FALSE(outcome.failure);
  EXPECT_EQ(outcome.Row(2), "name  2: b");
  EXPECT_EQ(outcome.Row(3), "");
  const std::string catalogue = dir.Read("catalog.txt");
  EXPECT_NE(catalogue.find(" 2  :Data file :*b         *"), std::string::npos);
  EXPECT_EQ(catalogue.find("*c "), std::string::npos);
  EXPECT_TRUE(dir.Exists("tap&data"));
}

// The same builder is built twice, the second time with no byte after the last sector. The
// catalogue text must not depend on that byte.
TEST(ScanCartridgeTest, ImageWithoutTrailingByteReadsLikeAStandardOne) {
  CartridgeBuilder builder("std");
  builder.AddFile("one", CodeFile(30000, "abc"));
  TempDir dir;
  dir.Write("a.mdr", builder.Build());
  dir.Write("b.mdr", builder.SetTrailingByte(std::nullopt).Build());
  RunInFolder(dir.path(), "1\na\n\n");
  const std::string first = dir.Read("catalog.txt");
  RunInFolder(dir.path(), "1\nb\n\n");
  EXPECT_EQ(dir.Read("catalog.txt"), first);
}

// This is the same cartridge as the byte-for-byte test under another file name, so the catalogue
// size matches its 172. Here the output goes through pipes from the built program instead of
// in-process.
TEST(ScanCartridgeTest, BuiltProgramThroughPipes) {
  TempDir dir;
  dir.Write("cart.mdr", CartridgeBuilder("GAMES").PlaceRecord(0, 0, "run", RunRecord()).Build());
  auto outcome = testing::RunKestrel(dir.path(), "1\ncart\n\n");
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_NE(outcome.output.find("\nDONE!\n"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("\x1b"), std::string::npos) << "no escape codes when piped";
  EXPECT_EQ(dir.Read("catalog.txt").size(), 172u);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"cart.mdr", "catalog.txt"}));

  // Input that ends early ends the program as Ctrl+Break does.
  for (const char* input : {"1\ncart\n", "1\n", "", "4\n", "2\ncart"}) {
    // Each input runs out at a different wait: after the image name, after the choice, at once,
    // after choice 4, and with the name missing its newline. Every one must still end with status
    // 0 and print no error line.
    outcome = testing::RunKestrel(dir.path(), input);
    EXPECT_EQ(outcome.exit_status, 0) << input;
    EXPECT_EQ(outcome.output.find("Error"), std::string::npos) << input;
  }
}

}  // namespace
}  // namespace kestrel

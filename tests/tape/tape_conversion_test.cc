// Tape conversion through whole runs of menu choice "2": the per-file tape
// images "tap n.tap" and the combined "tape.tap", byte for byte, and the
// failures that stop a conversion.
#include "tape/tape_conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_bytes.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::Hex;
using testing::RunInFolder;
using testing::RunKestrel;
using testing::RunOutcome;
using testing::SameBytes;
using testing::ScreenText;
using testing::TapeBlock;
using testing::TapeOf;
using testing::TempDir;
using testing::Xor;

// Bytes of every value; the first is a letter so that a data file made of
// them is not taken for a headered file.
std::string Bytes(size_t size, int seed) {
  return testing::PatternBytes({.step = 29, .seed_step = 13, .offset = 1, .first = 'a'}, size,
                               seed);
}

class TapeConversionTest : public ::testing::Test {
 protected:
  // Runs menu choice "2" on the image as "cart.mdr".
  RunOutcome Convert(const std::string& image) {
    dir_.Write("cart.mdr", image);
    return RunInFolder(dir_.path(), "2\ncart\n\n");
  }
  // The same, for a run that must reach its normal end.
  void ConvertCleanly(const std::string& image) {
    const RunOutcome outcome = Convert(image);
    ASSERT_FALSE(outcome.failure) << "failed with code " << outcome.failure->code() << "\n"
                                  << ScreenText(outcome);
    ASSERT_NE(ScreenText(outcome).find("DONE!"), std::string::npos) << ScreenText(outcome);
  }
  std::string FileTape(int index) const {
    return dir_.Read("tap&data/tap " + std::to_string(index) + ".tap");
  }

  TempDir dir_;
};

// A program of 1,000 bytes named "demo" with autostart line 10 and program
// length 900, and a data file of 300 bytes named "notes".
const std::string kDemoBasic = Bytes(1000, 3);
const std::string kNotes = "Some notes\r" + Bytes(289, 4);

TEST_F(TapeConversionTest, DemoAndNotesByteForByte) {
  ASSERT_NO_FATAL_FAILURE(ConvertCleanly(CartridgeBuilder("cart")
                                             .AddFile("demo", ProgramFile(kDemoBasic, 10, 900))
                                             .AddFile("notes", DataFile(kNotes))
                                             .Build()));
  ASSERT_EQ(dir_.Read("tap&data/FILE 1.txt").size(), 1009u);
  const std::string demo =
      Hex("13 00 00 00 64 65 6D 6F 20 20 20 20 20 20 E8 03 0A 00 84 03 65 EA 03 FF") + kDemoBasic +
      std::string(1, static_cast<char>(Xor(kDemoBasic, 0xFF)));
  const std::string notes =
      Hex("13 00 00 04 6E 6F 74 65 73 20 20 20 20 20 2C 01 00 00 00 00 6A 2E 01 FF") + kNotes +
      std::string(1, static_cast<char>(Xor(kNotes, 0xFF)));
  EXPECT_TRUE(SameBytes(FileTape(1), demo));
  EXPECT_TRUE(SameBytes(FileTape(2), notes));
  EXPECT_EQ(FileTape(1).size(), 1025u);
  EXPECT_EQ(FileTape(2).size(), 325u);
  EXPECT_TRUE(SameBytes(dir_.Read("tape.tap"), demo + notes));
  EXPECT_EQ(dir_.Read("tape.tap").size(), 1350u);

  // The data file's length follows its title line in the catalogue.
  const std::string catalogue = dir_.Read("catalog.txt");
  EXPECT_NE(catalogue.find(" 2  :Data file :*notes     *\r\n"
                           "                lenght of Datafile:  300 \r\n"),
            std::string::npos)
      << catalogue;
  // The program's entry gets no such line.
  EXPECT_EQ(catalogue.find("lenght of Datafile"), catalogue.rfind("lenght of Datafile"));
}

TEST(HeaderChecksumTest, StoresTheXorOfFlagAndHeader) {
  struct Case {
    std::string header;  // the 17 header bytes
    int checksum;
  };
  const Case cases[] = {
      {Hex("00 64 65 6D 6F 20 20 20 20 20 20 E8 03 0A 00 84 03"), 0x65},  // demo
      {Hex("04 6E 6F 74 65 73 20 20 20 20 20 2C 01 00 00 00 00"), 0x6A},  // notes
      {Hex("03 20 20 20 20 20 20 20 20 20 20 00 1B 00 40 00 80"), 0xD8},  // a screen's code
      {Hex("03 41 41 00 00 00 00 00 00 00 00 00 00 00 00 00 03"), 0x00},  // bytes cancel out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checksum);
    // A file whose header block carries these 17 bytes: the type, the name
    // and the three words are taken back out of them.
    const std::string_view header = c.header;
    const auto word = [&](size_t at) { return header.substr(at, 2); };
    const bool data_file = header[0] == 4;
    std::string file;
    if (!data_file) {
      // Type, data length, start address, program length, autostart line;
      // a program carries its autostart line as the first parameter.
      const bool program = header[0] == 0;
      file = std::string(1, header[0]) + std::string(word(11)) +
             std::string(program ? std::string_view("\0\0", 2) : word(13)) + std::string(word(15)) +
             std::string(program ? word(13) : std::string_view("\0\0", 2));
    }
    const size_t length =
        static_cast<uint8_t>(header[11]) + 256u * static_cast<uint8_t>(header[12]);
    file.append(length, 'x');
    const std::string block = MakeHeaderBlock(TapeHeaderFor(file, header.substr(1, 10), data_file));
    EXPECT_EQ(block, Hex("13 00 00") + c.header + std::string(1, static_cast<char>(c.checksum)));
  }
}

// One file per run; the tape image is derived from the format's rules for
// the file's kind.
TEST_F(TapeConversionTest, HeaderFieldsFollowTheFileKind) {
  const std::string hundred = Bytes(100, 5);
  struct Case {
    std::string what;
    std::string name;
    std::string contents;
    std::string tape;
  };
  const Case cases[] = {
      {"a bytes file of 9 bytes: data block 02 00 FF FF", "empty", CodeFile(32768, ""),
       TapeBlock(0, Hex("03 65 6D 70 74 79 20 20 20 20 20 00 00 00 80 00 80")) +
           Hex("02 00 FF FF")},
      {"a data file of one byte", "one", DataFile("\xC7"),
       TapeBlock(0, Hex("04 6F 6E 65 20 20 20 20 20 20 20 01 00 00 00 00 00")) +
           Hex("03 00 FF C7 38")},
      {"a bytes file whose stored data length disagrees", "code",
       HeaderedFile(
           {.type = 3, .data_length = 1234, .start = 40000, .program_length = 7, .autostart = 9},
           hundred),
       TapeOf(3, "code", hundred, 40000, 7)},
      {"a program: autostart line, then program length", "prog",
       HeaderedFile({.type = 0,
                     .data_length = 5,
                     .start = 23755,
                     .program_length = 0x1234,
                     .autostart = 0xFFFF},
                    hundred),
       TapeOf(0, "prog", hundred, 0xFFFF, 0x1234)},
      {"a number array: start field, then program length field", "nums",
       HeaderedFile(
           {.type = 1, .data_length = 0, .start = 0x8E00, .program_length = 0x8001, .autostart = 5},
           hundred),
       TapeOf(1, "nums", hundred, 0x8E00, 0x8001)},
      {"a character array", "chrs",
       HeaderedFile(
           {.type = 2, .data_length = 100, .start = 0xC300, .program_length = 2, .autostart = 3},
           hundred),
       TapeOf(2, "chrs", hundred, 0xC300, 2)},
      {"name bytes that are not printable", std::string("\x00\x01\x0D\x7F\x80\xFF x\x1B\xE9", 10),
       DataFile(hundred),
       TapeOf(4, std::string("\x00\x01\x0D\x7F\x80\xFF x\x1B\xE9", 10), hundred, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(
        ConvertCleanly(CartridgeBuilder("cart").AddFile(c.name, c.contents).Build()));
    EXPECT_EQ(FileTape(1), c.tape);
    EXPECT_EQ(dir_.Read("tape.tap"), c.tape);
  }
  // The header checksum of the screen's code, against the known value: the
  // ten blanks cancel out, and 03 XOR 1B XOR 40 XOR 80 is D8.
  ASSERT_NO_FATAL_FAILURE(ConvertCleanly(
      CartridgeBuilder("cart").AddFile("", CodeFile(16384, Bytes(6912, 6))).Build()));
  EXPECT_EQ(FileTape(1).substr(0, 21),
            Hex("13 00 00 03 20 20 20 20 20 20 20 20 20 20 00 1B 00 40 00 80 D8"));
}

TEST_F(TapeConversionTest, LargestDataPartConverts) {
  const std::string data = Bytes(65533, 7);  // 128 records
  ASSERT_NO_FATAL_FAILURE(
      ConvertCleanly(CartridgeBuilder("cart").AddFile("big", DataFile(data)).Build()));
  const std::string tape = FileTape(1);
  ASSERT_EQ(tape.size(), 65533u + 25);
  EXPECT_EQ(tape.substr(14, 2), Hex("FD FF"));     // data length
  EXPECT_EQ(tape.substr(21, 3), Hex("FF FF FF"));  // block length, data flag
  EXPECT_TRUE(SameBytes(tape, TapeOf(4, "big", data, 0, 0)));
  EXPECT_TRUE(SameBytes(dir_.Read("tape.tap"), tape));
}

// A file that cannot be a tape keeps its extracted bytes, gets no tape and
// a line saying why, and the files after it convert.
TEST_F(TapeConversionTest, FileThatCannotBeATapeDoesNotStopTheOthers) {
  const std::string after = TapeOf(4, "notes", kNotes, 0, 0);
  struct Case {
    std::string what;
    std::string contents;
    std::string reason;
  };
  const Case cases[] = {
      {"a data part of 65534 bytes", DataFile(Bytes(65534, 8)), "too long for one tape block"},
      {"a data part of 65536 bytes", DataFile(Bytes(65536, 8)), "too long for one tape block"},
      {"a program of 65534 bytes after its header", ProgramFile(Bytes(65534, 8), 0),
       "too long for one tape block"},
      {"a program of 8 bytes", std::string(8, '\0'), "file header cut short"},
      {"a bytes file of 6 bytes", Hex("03 00 00 00 80 00"), "file header cut short"},
      {"a number array of 8 bytes", Hex("01 00 00 00 81 00 80 00"), "file header cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunOutcome outcome = Convert(CartridgeBuilder("cart")
                                           .AddFile("big", c.contents)
                                           .AddFile("notes", DataFile(kNotes))
                                           .Build());
    ASSERT_FALSE(outcome.failure) << ScreenText(outcome);
    const std::string line = "  no tape: " + c.reason;
    EXPECT_EQ(outcome.Row(2), line) << ScreenText(outcome);
    EXPECT_EQ(outcome.Row(3), "name  2: notes");
    EXPECT_TRUE(SameBytes(dir_.Read("tap&data/FILE 1.txt"), c.contents));
    EXPECT_FALSE(dir_.Exists("tap&data/tap 1.tap"));
    EXPECT_TRUE(SameBytes(FileTape(2), after));
    EXPECT_TRUE(SameBytes(dir_.Read("tape.tap"), after));
    const std::string catalogue = dir_.Read("catalog.txt");
    const size_t entry = catalogue.find("*big       *\r\n");
    const size_t next = catalogue.find("\r\n\r\n 2 ");
    ASSERT_NE(entry, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    EXPECT_NE(catalogue.find(line + "\r\n", entry), std::string::npos) << catalogue;
    EXPECT_EQ(catalogue.substr(next - line.size(), line.size()), line) << catalogue;
  }
}

// "tape.tap" stands for a full disk: a device node like /dev/full (made with
// mknod, which needs root), which takes no byte.
TEST_F(TapeConversionTest, FullDiskStopsWithCode61) {
  for (size_t size : {300u, 40000u}) {
    SCOPED_TRACE(size);
    const std::string image =
        CartridgeBuilder("cart").AddFile("notes", DataFile(Bytes(size, 9))).Build();
    dir_.Write("cart.mdr", image);
    ::unlink(dir_.PathOf("tape.tap").c_str());
    if (::mknod(dir_.PathOf("tape.tap").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
      GTEST_SKIP() << "making a full-disk device node needs root";
    }

    const RunOutcome outcome = RunInFolder(dir_.path(), "2\ncart\n\n");
    EXPECT_EQ(outcome.failure ? outcome.failure->code() : 0, 61) << ScreenText(outcome);
    EXPECT_EQ(ScreenText(outcome).find("DONE!"), std::string::npos) << ScreenText(outcome);

    // The built program ends by itself with the failure stop: it neither
    // hangs nor dies.
    const testing::ProcessOutcome process = RunKestrel(dir_.path(), "2\ncart\n\n");
    EXPECT_EQ(process.exit_status, 1) << process.output;
    EXPECT_NE(process.output.find("Error 61 "), std::string::npos) << process.output;
  }
}

TEST_F(TapeConversionTest, LongerTapeOfAnEarlierRunIsReplaced) {
  dir_.Write("tape.tap", std::string(5000, 'Z'));
  ASSERT_NO_FATAL_FAILURE(
      ConvertCleanly(CartridgeBuilder("cart").AddFile("notes", DataFile(kNotes)).Build()));
  EXPECT_TRUE(SameBytes(dir_.Read("tape.tap"), TapeOf(4, "notes", kNotes, 0, 0)));
}

TEST_F(TapeConversionTest, TenthAndLaterFilesCarryTheirNumber) {
  CartridgeBuilder builder("cart");
  std::string all;
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "f" + std::to_string(i);
    builder.AddFile(name, DataFile(Bytes(static_cast<size_t>(i), i)));
    all += TapeOf(4, name, Bytes(static_cast<size_t>(i), i), 0, 0);
  }
  ASSERT_NO_FATAL_FAILURE(ConvertCleanly(builder.Build()));
  EXPECT_EQ(FileTape(10), TapeOf(4, "f10", Bytes(10, 10), 0, 0));
  EXPECT_EQ(FileTape(11), TapeOf(4, "f11", Bytes(11, 11), 0, 0));
  EXPECT_EQ(dir_.Read("tap&data/FILE 10.txt"), Bytes(10, 10));
  EXPECT_TRUE(SameBytes(dir_.Read("tape.tap"), all));
  int tapes = 0;
  for (const std::string& name : dir_.List("tap&data")) tapes += name.ends_with(".tap");
  EXPECT_EQ(tapes, 11);
}

}  // namespace
}  // namespace kestrel

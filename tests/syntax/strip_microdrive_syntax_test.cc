// Menu choice "3": programs lose the microdrive part of LOAD, SAVE, MERGE and
// VERIFY (from "*" through the separator after the drive number, made blanks)
// before their conversion.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "platform/directory.h"
#include "print/text_sink.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_support.h"
#include "syntax/basic_tokens.h"
#include "syntax/microdrive_forms.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::Hex;
using testing::RunInFolder;
using testing::RunOutcome;
using testing::SameBytes;
using testing::ScreenText;
using testing::TapeOf;
using testing::TempDir;

// Thirteen blanks are the length of *"m";1; with a one-character name. The literal 1 is stored as
// its digit, 0x0E and five number bytes, so 1+3+1+1+1+5+1 = 13.
const std::string kBlanks(13, ' ');

// The tape image of a program named "prog": header block and data block.
std::string ProgramTape(std::string_view basic, int autostart, int program_length) {
  // Built the way the tests expect tap 1.tap to look, with the name prog.
  return TapeOf(0, "prog", basic, autostart, program_length);
}

class StripMicrodriveSyntaxTest : public ::testing::Test {
 protected:
  // Runs the menu choice on the image as "cart.mdr" to its normal end.
  RunOutcome Run(const std::string& image, std::string_view choice = "3") {
    // The input answers the menu with the choice, names the cartridge cart, then gives an empty
    // line.
    dir_.Write("cart.mdr", image);
    RunOutcome outcome = RunInFolder(dir_.path(), std::string(choice) + "\ncart\n\n");
    // The streamed message is built only when the check fails, so failure is dereferenced only
    // when it is set.
    EXPECT_FALSE(outcome.failure) << "failed with code " << outcome.failure->code() << "\n"
                                  << ScreenText(outcome);
    // A run counts as finished only when the screen shows DONE!.
    EXPECT_NE(ScreenText(outcome).find("DONE!"), std::string::npos) << ScreenText(outcome);
    return outcome;
  }
  // Runs choice "3" on a cartridge holding only the program "prog".
  RunOutcome RunProgram(const std::string& program_file) {
    return Run(CartridgeBuilder("cart").AddFile("prog", program_file).Build());
  }
  // Extracted files are numbered from 1, in the order the files were added to the cartridge.
  std::string Extracted(int index) const {
    return dir_.Read("tap&data/FILE " + std::to_string(index) + ".txt");
  }

  // A fresh folder for each test, holding the image and everything the run writes.
  TempDir dir_;
};

// The screen rows that report a count of changes.
std::vector<std::string> ChangeRows(const RunOutcome& outcome) {
  // Kept as a list, so a test can tell zero rows from one and catch a count that is reported
  // twice.
  std::vector<std::string> rows;
  for (const std::string& row : outcome.Rows()) {
    if (row.starts_with("changes=")) rows.push_back(row);
  }
  return rows;
}

TEST_F(StripMicrodriveSyntaxTest, MicrodriveLoadBlankedInEveryOutput) {
  // 10 LOAD *"m";1;"game"
  const std::string line =
      Hex("00 0A 15 00 EF 2A 22 6D 22 3B 31 0E 00 00 01 00 00 3B 22 67 61 6D 65 22 0D");
  const std::string rewritten =
      Hex("00 0A 15 00 EF 20 20 20 20 20 20 20 20 20 20 20 20 20 22 67 61 6D 65 22 0D");
  const std::string program = ProgramFile(line, 10);
  const RunOutcome outcome = RunProgram(program);

  // The 9-byte header keeps its bytes and the line keeps its 25 bytes, so the form is blanked in
  // place, not removed.
  EXPECT_EQ(Extracted(1), program.substr(0, 9) + rewritten);
  EXPECT_EQ(dir_.Read("tap&data/tap 1.tap"), ProgramTape(rewritten, 10, 25));
  // Only the extracted text and its tape file are written, nothing else.
  EXPECT_EQ(dir_.List("tap&data"), (std::vector<std::string>{"FILE 1.txt", "tap 1.tap"}));

  const std::vector<std::string> rows = outcome.Rows();
  // The count row comes directly below the program's name row.
  const auto name_row = std::find(rows.begin(), rows.end(), "name  1: prog");
  ASSERT_NE(name_row, rows.end()) << ScreenText(outcome);
  ASSERT_NE(name_row + 1, rows.end());
  EXPECT_EQ(*(name_row + 1), "changes=  1");
  // RowText is the raw screen row, so its first 12 characters also show the space printed after
  // the count.
  EXPECT_EQ(outcome.screen->RowText(static_cast<int>(name_row + 1 - rows.begin())).substr(0, 12),
            "changes=  1 ");

  EXPECT_EQ(dir_.Read("catalog.txt"),
            "NAME CARTRIDGE: *cart      *\r\n"
            "\r\n"
            "\r\n"
            " 1  :program: *prog      *\r\n"
            "              lenght data block: 25\r\n"
            "              autostart: 10\r\n"
            "              lenght basic program: 25\r\n"
            "  syntax changes= 1 \r\n"
            "  ..................\r\n");
}

// The forms in the program's lines, and nothing else, whatever the drive
// number is; the byte-level pass of old blanked a keyword and "*" anywhere,
// with the 12 bytes after the "*".
TEST_F(StripMicrodriveSyntaxTest, RewritesTheFormsInTheProgramsLinesOnly) {
  struct Case {
    std::string what;
    std::string basic;
    std::string rewritten;  // "": as `basic`
    int changes;
    std::string variables = "";
  };
  // These drives are not literal numbers, so the forms differ in length. The blanks below match
  // each one: 7, 8, 10 and 14 bytes.
  const std::string drive_d = "*\"m\";d;";
  const std::string sgn_pi =
      "*\"m\";" + std::string{static_cast<char>(token::kSgn), static_cast<char>(token::kPi)} + ";";
  const std::string val_1 = "*\"m\";" + std::string{static_cast<char>(token::kVal)} + "\"1\";";
  // WrittenNumber(10) is the digits, 0x0E and five bytes, so this form is 1+3+1+8+1 = 14 bytes.
  const std::string ten = "*\"m\";" + WrittenNumber(10) + ";";
  // A LOAD keyword byte, then a form with drive 1 and name x, used inside REM text and after
  // another LOAD.
  const std::string load_m1 = "\xEF*\"m\";" + WrittenNumber(1) + ";\"x\"";
  // The cases with 0 changes cover three kinds of form. Some have no keyword byte just before
  // them, some sit inside a string or a stored number, and one runs past the end of its line.
  const Case cases[] = {
      {"no microdrive forms",
       BasicProgram({BasicLine(10).Keyword(token::kPrint).Number(2).Text("*").Number(3),
                     BasicLine(20).Keyword(token::kRem).Text("* LOAD *\"m\";1;\"x\""),
                     BasicLine(40).Keyword(token::kLet).Text("a=b*c")}),
       "", 0},
      {"tape forms of LOAD and SAVE",
       BasicProgram(
           {BasicLine(10).Keyword(token::kLoad).Text("\"game\"").Keyword(token::kCode),
            BasicLine(20).Keyword(token::kSave).Text("\"game\"").Keyword(token::kLine).Number(10)}),
       "", 0},
      {"SAVE and LOAD in one line",
       BasicLine(10)
           .Keyword(token::kSave)
           .Microdrive(1, "a")
           .Text(":")
           .Keyword(token::kLoad)
           .Microdrive(2, "b")
           .Keyword(token::kCode)
           .Bytes(),
       BasicLine(10)
           .Keyword(token::kSave)
           .Text(kBlanks + "\"a\":")
           .Keyword(token::kLoad)
           .Text(kBlanks + "\"b\"")
           .Keyword(token::kCode)
           .Bytes(),
       2},
      {"MERGE", BasicLine(100).Keyword(token::kMerge).Microdrive(1, "extra").Bytes(),
       BasicLine(100).Keyword(token::kMerge).Text(kBlanks + "\"extra\"").Bytes(), 1},
      {"VERIFY", BasicLine(30).Keyword(token::kVerify).Microdrive(1, "x").Bytes(),
       BasicLine(30).Keyword(token::kVerify).Text(kBlanks + "\"x\"").Bytes(), 1},
      {"drive numbers that are variables and expressions",
       BasicProgram({BasicLine(10).Keyword(token::kLoad).Text(drive_d + "a$"),
                     BasicLine(20)
                         .Keyword(token::kSave)
                         .Text(sgn_pi + "\"y\":")
                         .Keyword(token::kLoad)
                         .Text(val_1 + "\"z\""),
                     BasicLine(30).Keyword(token::kMerge).Text(ten + "\"w\"")}),
       BasicProgram({BasicLine(10).Keyword(token::kLoad).Text(std::string(7, ' ') + "a$"),
                     BasicLine(20)
                         .Keyword(token::kSave)
                         .Text(std::string(8, ' ') + "\"y\":")
                         .Keyword(token::kLoad)
                         .Text(std::string(10, ' ') + "\"z\""),
                     BasicLine(30).Keyword(token::kMerge).Text(std::string(14, ' ') + "\"w\"")}),
       4},
      {"a form in REM text", BasicLine(5).Keyword(token::kRem).Text("old " + load_m1).Bytes(),
       BasicLine(5).Keyword(token::kRem).Text("old \xEF" + kBlanks + "\"x\"").Bytes(), 1},
      {"EF EF 2A: a form right after another keyword byte",
       BasicLine(10).Keyword(token::kLoad).Text(load_m1).Bytes(),
       BasicLine(10).Keyword(token::kLoad).Text("\xEF" + kBlanks + "\"x\"").Bytes(), 1},
      {"a keyword and a star inside a string",
       BasicLine(10).Keyword(token::kPrint).Text("\"\xEF*\"m\";1;\"x\"").Bytes(), "", 0},
      {"a keyword and a star in a stored number",
       BasicLine(10)
           .Keyword(token::kPrint)
           .Number("1", 1)
           .Text(std::string("+1\x0E", 3) + std::string(4, '\0') + "\xEF*\"m\";1;\"x\"")
           .Bytes(),
       "", 0},
      {"a form cut off by the end of its line",
       BasicLine(10).Keyword(token::kLoad).Text("*\"m\";").Number(1).Bytes(), "", 0},
      {"a form in the variables", BasicLine(10).Keyword(token::kLoad).Microdrive(1, "x").Bytes(),
       BasicLine(10).Keyword(token::kLoad).Text(kBlanks + "\"x\"").Bytes(), 1,
       BasicLine(20).Keyword(token::kLoad).Microdrive(1, "v").Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty rewritten means the program must come out byte for byte as given.
    const std::string rewritten = c.rewritten.empty() ? c.basic : c.rewritten;
    // Blanking never changes a length, so each expected program is the same size as its source.
    ASSERT_EQ(rewritten.size(), c.basic.size());
    const int length = static_cast<int>(c.basic.size());
    // The program length passed covers only the BASIC, so any appended variables lie past it and
    // must stay as they are.
    const std::string program = ProgramFile(c.basic + c.variables, 10, length);
    const RunOutcome outcome = RunProgram(program);
    EXPECT_TRUE(SameBytes(Extracted(1), program.substr(0, 9) + rewritten + c.variables));
    EXPECT_TRUE(SameBytes(dir_.Read("tap&data/tap 1.tap"),
                          ProgramTape(rewritten + c.variables, 10, length)));
    // Exactly one count row, holding this case's number.
    EXPECT_EQ(ChangeRows(outcome),
              std::vector<std::string>{"changes=  " + std::to_string(c.changes)});
    // The catalogue ends with the same count.
    EXPECT_TRUE(dir_.Read("catalog.txt")
                    .ends_with("  syntax changes= " + std::to_string(c.changes) +
                               " \r\n  ..................\r\n"))
        << dir_.Read("catalog.txt");
  }
}

// The 9-byte header holds lengths and a line number, not BASIC: keyword bytes
// among them change nothing.
TEST_F(StripMicrodriveSyntaxTest, HeaderBytesAreNeverExamined) {
  // 10,965 is 2A D5: the data length and program length bytes read D5 2A.
  const std::string long_rem =
      BasicLine(10).Keyword(token::kRem).Text(std::string(10959, 'k')).Bytes();
  // The 10,959 letters plus the line number, length field, REM byte and 0x0D give 10,965 bytes.
  ASSERT_EQ(long_rem.size(), 10965u);
  // Autostart 0xEFD5 puts EF in header byte 8, and line 10800 (2A 30) puts
  // 2A right after it.
  const std::string high_line = BasicLine(10800).Keyword(token::kPrint).Text("\"x\"").Bytes();
  struct Case {
    std::string basic;
    int autostart;
  };
  // Each case puts keyword and star bytes only in the header, so nothing may change.
  for (const Case& c : {Case{long_rem, 10}, Case{high_line, 0xEFD5}}) {
    SCOPED_TRACE(c.basic.size());
    const std::string program = ProgramFile(c.basic, c.autostart);
    const RunOutcome outcome = RunProgram(program);
    // The whole file, header included, must come out as it went in.
    EXPECT_TRUE(SameBytes(Extracted(1), program));
    EXPECT_TRUE(SameBytes(dir_.Read("tap&data/tap 1.tap"),
                          ProgramTape(c.basic, c.autostart, static_cast<int>(c.basic.size()))));
    EXPECT_EQ(ChangeRows(outcome), std::vector<std::string>{"changes=  0"});
  }
}

TEST_F(StripMicrodriveSyntaxTest, WholeOfALongProgramIsRewritten) {
  // The 54,990 letters plus 6 bytes of line overhead make a first line of 54,996 bytes.
  const std::string head = BasicLine(10).Keyword(token::kRem).Text(std::string(54990, 'x')).Bytes();
  const std::string tail = BasicLine(30).Keyword(token::kRem).Text(std::string(5000, 'y')).Bytes();
  const std::string basic =
      head +
      BasicLine(20).Keyword(token::kLoad).Microdrive(1, "far").Keyword(token::kCode).Bytes() + tail;
  const std::string rewritten =
      head +
      BasicLine(20).Keyword(token::kLoad).Text(kBlanks + "\"far\"").Keyword(token::kCode).Bytes() +
      tail;
  ASSERT_EQ(rewritten.size(), basic.size());
  // With the 9-byte header, the form starts past offset 55,000, so the rewrite must reach that far
  // into the file.
  ASSERT_GT(9 + head.size(), 50000u);  // the form lies beyond offset 50,000

  const std::string program = ProgramFile(basic, 10);
  const RunOutcome outcome = RunProgram(program);
  // The extracted file keeps its full size.
  EXPECT_EQ(Extracted(1).size(), program.size());
  EXPECT_TRUE(SameBytes(Extracted(1), program.substr(0, 9) + rewritten));
  EXPECT_TRUE(SameBytes(dir_.Read("tap&data/tap 1.tap"),
                        ProgramTape(rewritten, 10, static_cast<int>(basic.size()))));
  EXPECT_EQ(ChangeRows(outcome), std::vector<std::string>{"changes=  1"});
}

// Only programs are rewritten, and only in choice "3".
TEST_F(StripMicrodriveSyntaxTest, OtherFilesAndChoiceTwoAreLeftAlone) {
  const std::string basic = BasicLine(10).Keyword(token::kLoad).Microdrive(1, "code").Bytes();
  const std::string stripped =
      BasicLine(10).Keyword(token::kLoad).Text(kBlanks + "\"code\"").Bytes();
  // Keyword bytes, each followed by a star and at least 12 more bytes, are placed in every file
  // that is not a program.
  const std::string forms = "\xEF*\"m\";1;\"xyzw\"\xF8*0123456789ab\xD5*0123456789ab";
  const std::string program = ProgramFile(basic, 10);
  // One code file, one headered file of type 1, one character array and one data file, all holding
  // the forms.
  const std::vector<std::string> others = {
      CodeFile(32768, forms),
      HeaderedFile({.type = 1, .start = 0x8E00}, forms),
      CharacterArrayFile('c', {forms}),
      DataFile("T" + forms),
  };
  const std::string image = CartridgeBuilder("cart")
                                .AddFile("prog", program)
                                .AddFile("code", others[0])
                                .AddFile("nums", others[1])
                                .AddFile("chrs", others[2])
                                .AddFile("text", others[3])
                                .Build();
  // Choice 2 runs first, then choice 3, in the same folder.
  for (std::string_view choice : {"2", "3"}) {
    SCOPED_TRACE(choice);
    const RunOutcome outcome = Run(image, choice);
    const bool stripping = choice == "3";
    // Choice 2 extracts the program unchanged, and choice 3 blanks its one form.
    EXPECT_EQ(Extracted(1), stripping ? program.substr(0, 9) + stripped : program);
    EXPECT_EQ(dir_.Read("tap&data/tap 1.tap"),
              ProgramTape(stripping ? stripped : basic, 10, static_cast<int>(basic.size())));
    // Files 2 to 5 come out exactly as written under both choices.
    for (size_t i = 0; i < others.size(); ++i) {
      EXPECT_EQ(Extracted(static_cast<int>(i) + 2), others[i]) << "FILE " << i + 2;
    }
    // Choice 2 prints no count row at all.
    EXPECT_EQ(ChangeRows(outcome),
              stripping ? std::vector<std::string>{"changes=  1"} : std::vector<std::string>{});
    const std::string catalogue = dir_.Read("catalog.txt");
    // Under choice 3, find and rfind must agree, so the catalogue holds exactly one syntax count,
    // the program's.
    const size_t counts = catalogue.find("syntax changes=");
    if (stripping) {
      EXPECT_NE(counts, std::string::npos) << catalogue;
      EXPECT_EQ(counts, catalogue.rfind("syntax changes=")) << catalogue;
    } else {
      EXPECT_EQ(counts, std::string::npos) << catalogue;
    }
  }
}

// A text sink that keeps what it is given, lines ended by "\n".
class LineSink : public TextSink {
 public:
  // Not a screen; the column counts the bytes written since the last line end.
  bool IsScreen() const override { return false; }
  int Column() const override { return column_; }
  void Write(std::string_view bytes) override {
    text_.append(bytes);
    column_ += static_cast<int>(bytes.size());
  }
  // A line end appends a newline and resets the column to 0.
  void LineEnd() override {
    text_ += "\n";
    column_ = 0;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int column_ = 0;
};

}  // namespace
}  // namespace kestrel

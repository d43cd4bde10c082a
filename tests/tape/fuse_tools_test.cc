// The converted tape images as the emulator world's own tools read them:
// tzxlist checks every block's checksum and decodes the headers, listbasic
// lists the BASIC programs. Without the tools these tests fail and say what
// to install.
#include "support/fuse_tools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/tape_bytes.h"
#include "support/test_support.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::Listbasic;
using testing::Padded;
using testing::ParseTzxlist;
using testing::RecordZeroNames;
using testing::RunInFolder;
using testing::RunOutcome;
using testing::ScreenText;
using testing::TapeOf;
using testing::TempDir;
using testing::ToolRun;
using testing::TzxBlock;
using testing::Tzxlist;

// A program that loads, merges and saves the cartridge's other files in the
// microdrive form, among lines that have nothing to do with it.
const std::string kBasic = BasicProgram({
    BasicLine(10).Keyword(token::kRem).Text("tape check"),
    BasicLine(20)
        .Keyword(token::kBorder)
        .Number(1)
        .Text(":")
        .Keyword(token::kPaper)
        .Number(7)
        .Text(":")
        .Keyword(token::kCls),
    BasicLine(30).Keyword(token::kLoad).Microdrive(1, "code").Keyword(token::kCode),
    BasicLine(40).Keyword(token::kLoad).Microdrive(1, "nums").Keyword(token::kData).Text("n()"),
    BasicLine(50).Keyword(token::kLoad).Microdrive(2, "chrs").Keyword(token::kData).Text("c$()"),
    BasicLine(60).Keyword(token::kMerge).Microdrive(1, "more"),
    BasicLine(70).Keyword(token::kPrint).Text("\"total \";").Number(7).Text("*").Number("0.5", 0.5),
    BasicLine(80).Keyword(token::kPause).Number(0).Text(":").Keyword(token::kLoad).Text("\"\""),
    BasicLine(9000).Keyword(token::kSave).Microdrive(1, "run").Keyword(token::kLine).Number(10),
});
constexpr int kBasicLines = 9;

std::string CodeBytes() {
  std::string code = "\x3E\x02\xD3\xFE\xC9";
  for (int i = 0; code.size() < 1500; ++i) code.push_back(static_cast<char>(i * 7 + 3));
  return code;
}

std::string NotesText() {
  std::string text;
  for (int i = 1; text.size() < 700; ++i) text += "Note " + std::to_string(i) + ": kestrel\r";
  return text;
}

// What tzxlist is expected to show for a file's header block.
struct Expected {
  std::string name;
  int type;
  std::string contents;  // the file on the cartridge
  int parameter1;
  int parameter2;
  std::string description;  // tzxlist's decoding of the header
  int DataLength() const { return static_cast<int>(contents.size()) - (type == 4 ? 0 : 9); }
};

std::vector<Expected> CartridgeFiles() {
  const int basic_length = static_cast<int>(kBasic.size());
  return {
      {"run", 0, ProgramFile(kBasic, 10), 10, basic_length, "Program: \"run       \" LINE 10"},
      {"code", 3, CodeFile(32768, CodeBytes()), 32768, 32768,
       "Bytes: \"code      \" CODE  32768, 1500"},
      {"nums", 1, NumberArrayFile('n', {1, 4, 9, 16, 0.5, -3.25}), 0x8E00, 32768,
       "Number Array: \"nums      \" DATA N()"},
      {"chrs", 2, CharacterArrayFile('c', {"Kestrel", "Falcon", "Merlin"}), 0xC300, 32768,
       "Character Array: \"chrs      \" DATA C$()"},
      {"notes", 4, DataFile(NotesText()), 0, 0, "Unknown"},
  };
}

std::string CartridgeImage() {
  CartridgeBuilder builder("fuse");
  for (const Expected& file : CartridgeFiles()) builder.AddFile(file.name, file.contents);
  return builder.Scramble(11).Build();
}

// "03 | 63 6f 64 65 20 20 20 20 20 20 | b0 04 | 00 80 | 00 80"
std::string RawHeader(const Expected& file) {
  auto hex = [](int byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return std::string{kDigits[(byte >> 4) & 15], kDigits[byte & 15]};
  };
  auto word = [&](int value) { return hex(value & 0xFF) + " " + hex((value >> 8) & 0xFF); };
  std::string name;
  for (char c : Padded(file.name)) name += (name.empty() ? "" : " ") + hex(c);
  return hex(file.type) + " | " + name + " | " + word(file.DataLength()) + " | " +
         word(file.parameter1) + " | " + word(file.parameter2);
}

// A tape image of the program straight from its BASIC bytes, made without
// the program under test.
std::string ReferenceTape(std::string_view basic) {
  return TapeOf(0, "run", basic, 10, static_cast<int>(basic.size()));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A listing line with every drive part *"m";n; shown as 13 blanks.
std::string BlankDriveParts(std::string line) {
  const std::string start = "*\"m\";";
  for (size_t at = line.find(start); at != std::string::npos; at = line.find(start, at + 1)) {
    if (at + 6 < line.size() && line[at + 5] >= '0' && line[at + 5] <= '9' && line[at + 6] == ';') {
      line.replace(at, 7, std::string(13, ' '));
    }
  }
  return line;
}

class FuseToolsTest : public ::testing::Test {
 protected:
  // Converts the cartridge with the menu choice; returns the 1-based number
  // of the program "run" among the converted files.
  int Convert(std::string_view choice) {
    const std::string image = CartridgeImage();
    dir_.Write("fuse.mdr", image);
    const RunOutcome outcome = RunInFolder(dir_.path(), std::string(choice) + "\nfuse\n\n");
    EXPECT_FALSE(outcome.failure) << "failed with code " << outcome.failure->code() << "\n"
                                  << ScreenText(outcome);
    order_ = RecordZeroNames(image);
    for (size_t i = 0; i < order_.size(); ++i) {
      if (order_[i] == Padded("run")) return static_cast<int>(i) + 1;
    }
    ADD_FAILURE() << "the program is not on the cartridge";
    return 0;
  }

  // The listing of the program as it was put on the cartridge.
  std::vector<std::string> ReferenceListing() {
    dir_.Write("reference.tap", ReferenceTape(kBasic));
    const ToolRun run = Listbasic(dir_.PathOf("reference.tap"));
    EXPECT_TRUE(run.ok()) << run.error;
    return Lines(run.output);
  }

  // Checks "tape.tap" with tzxlist: every block's checksum passes, and the
  // header blocks decode to the cartridge's files in their order.
  void CheckCombinedTape() {
    const ToolRun run = Tzxlist(dir_.PathOf("tape.tap"));
    ASSERT_TRUE(run.ok()) << run.error;
    EXPECT_EQ(run.errors, "");
    const std::vector<TzxBlock> blocks = ParseTzxlist(run.output);
    ASSERT_EQ(blocks.size(), 2 * order_.size()) << run.output;
    for (const TzxBlock& block : blocks) {
      EXPECT_TRUE(block.Field("Checksum").ends_with("(PASS)")) << block.Field("Checksum");
    }
    std::map<std::string, Expected> files;
    for (const Expected& file : CartridgeFiles()) files.emplace(Padded(file.name), file);
    for (size_t i = 0; i < order_.size(); ++i) {
      const Expected& file = files.at(order_[i]);
      SCOPED_TRACE(file.name);
      const int length = file.DataLength();
      const TzxBlock& header = blocks[2 * i];
      const TzxBlock& data = blocks[2 * i + 1];
      EXPECT_EQ(header.Field("Block length"), "19 bytes");
      EXPECT_TRUE(header.HasLine("Block header, zxlength: " + std::to_string(length) +
                                 ", parameter1: " + std::to_string(file.parameter1) +
                                 ", parameter2: " + std::to_string(file.parameter2)))
          << run.output;
      EXPECT_EQ(header.Field("Raw header"), RawHeader(file));
      EXPECT_TRUE(header.HasLine(file.description)) << run.output;
      EXPECT_EQ(data.Field("Block length"), std::to_string(length + 2) + " bytes");
      EXPECT_EQ(data.Field("Datablock length"), std::to_string(length));
    }
  }

  TempDir dir_;
  std::vector<std::string> order_;
};

TEST_F(FuseToolsTest, ConvertedCartridgeReadsBackInTheTools) {
  const int program = Convert("2");
  ASSERT_GT(program, 0);
  CheckCombinedTape();

  const std::vector<std::string> reference = ReferenceListing();
  ASSERT_EQ(reference.size(), static_cast<size_t>(kBasicLines));
  EXPECT_EQ(reference[0], "   10 REM tape check");
  const ToolRun listing =
      Listbasic(dir_.PathOf("tap&data/tap " + std::to_string(program) + ".tap"));
  ASSERT_TRUE(listing.ok()) << listing.error;
  EXPECT_EQ(Lines(listing.output), reference);
}

TEST_F(FuseToolsTest, StrippedProgramListsWithBlanksBeforeTheNames) {
  const int program = Convert("3");
  ASSERT_GT(program, 0);
  CheckCombinedTape();

  const std::vector<std::string> reference = ReferenceListing();
  ASSERT_EQ(reference.size(), static_cast<size_t>(kBasicLines));
  const ToolRun listing =
      Listbasic(dir_.PathOf("tap&data/tap " + std::to_string(program) + ".tap"));
  ASSERT_TRUE(listing.ok()) << listing.error;
  const std::vector<std::string> lines = Lines(listing.output);
  ASSERT_EQ(lines.size(), reference.size()) << listing.output;

  // The drive part *"m";n; is 13 bytes of the stored line; it lists as 13
  // blanks, and every other line lists as before.
  std::map<std::string, int> stripped_keywords;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(reference[i]);
    EXPECT_EQ(lines[i], BlankDriveParts(reference[i]));
    for (const std::string keyword : {"LOAD", "SAVE", "MERGE"}) {
      if (lines[i].find(keyword + std::string(14, ' ') + "\"") != std::string::npos) {
        ++stripped_keywords[keyword];
      }
    }
  }
  EXPECT_EQ(stripped_keywords, (std::map<std::string, int>{{"LOAD", 3}, {"MERGE", 1}, {"SAVE", 1}}))
      << listing.output;
}

// A piece of a line's text: kept as it is, or a microdrive form's span from
// "*" through its last separator, which choice 3 makes blanks.
struct Piece {
  std::string bytes;
  bool form = false;
};

Piece Kw(uint8_t token) { return {std::string(1, static_cast<char>(token))}; }
Piece Txt(std::string text) { return {std::move(text)}; }
Piece Num(int value) { return {WrittenNumber(value)}; }
Piece Form(std::string_view channel, char separator, const std::string& drive) {
  return {"*\"" + std::string(channel) + "\"" + separator + drive + separator, true};
}

// A program as written and as choice 3 must leave it.
struct ProgramPair {
  std::vector<BasicLine> written;
  std::vector<BasicLine> rewritten;
  void Add(int number, const std::vector<Piece>& pieces) {
    written.emplace_back(number);
    rewritten.emplace_back(number);
    for (const Piece& piece : pieces) {
      written.back().Text(piece.bytes);
      rewritten.back().Text(piece.form ? std::string(piece.bytes.size(), ' ') : piece.bytes);
    }
  }
};

// Every kind of form, among lines that only look like them.
ProgramPair MixedForms() {
  using namespace token;
  const std::string m1 = WrittenNumber(1);
  ProgramPair program;
  program.Add(10, {Kw(kLet), Txt("d="), Num(1)});
  program.Add(20, {Kw(kLoad), Form("m", ';', m1), Txt("\"code\""), Kw(kCode)});
  program.Add(
      30, {Kw(kSave), Form("m", ',', m1), Txt("\"x\""), Kw(kCode), Num(30000), Txt(","), Num(100)});
  program.Add(40, {Kw(kMerge), Form("M", ';', "d"), Txt("\"more\"")});
  program.Add(50, {Kw(kVerify), Form("m", ';', Kw(kSgn).bytes + Kw(kPi).bytes), Txt("\"code\""),
                   Kw(kCode)});
  program.Add(60, {Kw(kLoad), Form("m", ';', Kw(kVal).bytes + "\"1\""), Txt("\"nums\""), Kw(kData),
                   Txt("n()")});
  program.Add(
      70, {Kw(kLoad), Form("m", ';', WrittenNumber(10)), Txt("\"chrs\""), Kw(kData), Txt("c$()")});
  program.Add(80, {Kw(kLoad), Form("m", ';', ""), Txt("\"\"")});
  program.Add(90, {Kw(kLoad), Form("m", ',', "(d+" + m1 + ")"), Txt("a$")});
  program.Add(100, {Kw(kSave), Form("m", ';', m1), Txt("\"a\":"), Kw(kLoad),
                    Form("m", ';', WrittenNumber(2)), Txt("\"b\""), Kw(kCode)});
  program.Add(110, {Kw(kPrint), Txt("\""), Kw(kLoad), Txt("*\"m\";1;\":"), Kw(kRem), Kw(kLoad),
                    Form("m", ';', m1), Txt("\"old\"")});
  program.Add(120, {Kw(kLoad), Txt("*\"n\";"), Num(1), Txt(";\"net\":"), Kw(kLoad),
                    Txt("*\"b\";\"serial\"")});
  program.Add(9000, {Kw(kSave), Form("m", ';', m1), Txt("\"run\""), Kw(kLine), Num(10)});
  return program;
}

// The line numbers of a listing, in its order.
std::vector<int> LineNumbers(const std::vector<std::string>& listing) {
  std::vector<int> numbers;
  for (const std::string& line : listing) numbers.push_back(std::stoi(line));
  return numbers;
}

// Whether a listing line holds LOAD, SAVE, MERGE or VERIFY followed by "*"
// and the channel m outside strings.
bool ListsMicrodriveForm(const std::string& line) {
  bool in_string = false;
  for (size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '"') in_string = !in_string;
    if (in_string) continue;
    for (const std::string keyword : {"LOAD", "SAVE", "MERGE", "VERIFY"}) {
      const std::string_view rest = std::string_view(line).substr(at);
      if (rest.starts_with(keyword + " *\"m\"") || rest.starts_with(keyword + " *\"M\"")) {
        return true;
      }
    }
  }
  return false;
}

TEST(FuseToolsMixedFormsTest, OnlyTheFormsOfAProgramListDifferently) {
  const ProgramPair program = MixedForms();
  const std::string written = BasicProgram(program.written);
  TempDir dir;
  dir.Write("mix.mdr", CartridgeBuilder("mix").AddFile("run", ProgramFile(written, 10)).Build());
  const RunOutcome outcome = RunInFolder(dir.path(), "3\nmix\n\n");
  ASSERT_FALSE(outcome.failure) << ScreenText(outcome);
  EXPECT_NE(ScreenText(outcome).find("changes=  12"), std::string::npos) << ScreenText(outcome);

  auto listing = [&](const std::string& path) {
    const ToolRun run = Listbasic(path);
    EXPECT_TRUE(run.ok()) << run.error;
    return Lines(run.output);
  };
  dir.Write("written.tap", ReferenceTape(written));
  dir.Write("rewritten.tap", ReferenceTape(BasicProgram(program.rewritten)));
  const std::vector<std::string> before = listing(dir.PathOf("written.tap"));
  const std::vector<std::string> expected = listing(dir.PathOf("rewritten.tap"));
  const std::vector<std::string> after = listing(dir.PathOf("tap&data/tap 1.tap"));

  ASSERT_EQ(before.size(), program.written.size());
  EXPECT_EQ(LineNumbers(after), LineNumbers(before));
  EXPECT_EQ(after, expected);
  int lines_with_forms = 0;
  for (const std::string& line : before) lines_with_forms += ListsMicrodriveForm(line) ? 1 : 0;
  EXPECT_EQ(lines_with_forms, 11) << "the forms as written list as forms";
  for (const std::string& line : after) EXPECT_FALSE(ListsMicrodriveForm(line)) << line;
}

}  // namespace
}  // namespace kestrel

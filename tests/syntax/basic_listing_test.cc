// The listing of a program's lines as zmakebas's text. zmakebas itself reads
// each listing back, and must make the program's bytes of it; listbasic lists
// the same program from a tape, and must show the same lines; and the "#"
// lines say what zmakebas cannot carry, with the rest still read back.
#include "syntax/basic_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/little_endian.h"
#include "cartridge/cartridge_image.h"
#include "cartridge/scan_cartridge.h"
#include "cli/chosen_files.h"
#include "support/fuse_tools.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_support.h"
#include "syntax/basic_tokens.h"
#include "syntax/stored_lines.h"
#include "tape/file_header.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using namespace std::literals;
using testing::SameBytes;
using testing::TempDir;
using testing::ToolRun;

std::string Kw(uint8_t token) { return std::string(1, static_cast<char>(token)); }

// The text lines of a listing.
std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of `program` one by one, each from its number to its end.
std::vector<std::string> LineBytes(std::string_view program) {
  std::vector<std::string> lines;
  for (const StoredLine& line : StoredLines(program)) {
    lines.emplace_back(program.substr(line.start, line.end - line.start));
  }
  return lines;
}

std::vector<int> NotedLines(const BasicListing& listing, ListingNoteKind kind) {
  std::vector<int> lines;
  for (const ListingNote& note : listing.notes) {
    if (note.kind == kind) lines.push_back(note.line);
  }
  return lines;
}

// Whether `made` is `stored` but for bytes inside hidden numbers (the five
// after an 0x0E of `stored`).
bool SameButHiddenNumbers(const std::string& made, const std::string& stored) {
  if (made.size() != stored.size()) return false;
  for (size_t at = 0; at < stored.size(); ++at) {
    if (made[at] == stored[at]) continue;
    bool hidden = false;
    for (size_t marker = at >= 5 ? at - 5 : 0; marker < at; ++marker) {
      hidden = hidden || static_cast<uint8_t>(stored[marker]) == stored::kNumberMarker;
    }
    if (!hidden) return false;
  }
  return true;
}

std::string Unindented(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

class BasicListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ToolRun run = ReadBack("10 PRINT 1\n");
    if (run.missing) GTEST_SKIP() << run.error;
  }

  // What zmakebas makes of `text`.
  static ToolRun ReadBack(const std::string& text) {
    TempDir dir;
    dir.Write("listing.bas", text);
    return testing::Zmakebas(dir.PathOf("listing.bas"));
  }

  // Lists `program` and expects zmakebas to make `expected` of the listing
  // (the program itself unless told otherwise): byte for byte, except inside
  // the hidden numbers of lines with a note that zmakebas makes them
  // otherwise.
  static BasicListing ExpectReadsBack(const std::string& program,
                                      std::optional<std::string> expected = std::nullopt) {
    const BasicListing listing = ListBasicProgram(program);
    const ToolRun run = ReadBack(listing.text);
    EXPECT_TRUE(run.ok()) << run.error << "\n" << listing.text;
    EXPECT_EQ(run.errors, "") << listing.text;
    const std::vector<std::string> made = LineBytes(run.output);
    const std::vector<std::string> wanted = LineBytes(expected.value_or(program));
    EXPECT_EQ(made.size(), wanted.size()) << listing.text;
    const std::vector<int> noted = NotedLines(listing, ListingNoteKind::kNumberDiffers);
    for (size_t i = 0; i < std::min(made.size(), wanted.size()); ++i) {
      const int number = StoredLines(wanted[i]).front().number;
      const bool differs_told = std::find(noted.begin(), noted.end(), number) != noted.end();
      if (differs_told && SameButHiddenNumbers(made[i], wanted[i])) continue;
      EXPECT_TRUE(SameBytes(made[i], wanted[i])) << "line " << number << " of the listing\n"
                                                 << listing.text;
    }
    return listing;
  }

  // Lists `program` and expects listbasic, reading it from a tape, to show
  // each line as the listing does. listbasic shows no colour or position
  // code and spells the keywords inside strings and REMs, which the listing
  // writes as \{n}: lines with such escapes are left out, and the colour
  // codes' escapes are dropped.
  static void ExpectListbasicAgrees(const std::string& program) {
    TempDir dir;
    dir.Write("program.tap", testing::TapeOf(0, "program", program, file_header::kNoAutostart,
                                             static_cast<int>(program.size())));
    const ToolRun run = testing::Listbasic(dir.PathOf("program.tap"));
    if (run.missing) GTEST_SKIP() << run.error;
    ASSERT_TRUE(run.ok()) << run.error;

    std::vector<std::string> theirs;
    for (const std::string& line : TextLines(run.output)) {
      if (line.find_first_not_of(' ') != std::string::npos) theirs.push_back(line);
    }
    const BasicListing listing = ListBasicProgram(program);
    size_t compared = 0;
    size_t at = 0;
    for (const std::string& line : TextLines(listing.text)) {
      if (line.starts_with("#")) continue;
      ASSERT_LT(at, theirs.size()) << run.output;
      const std::string their_line = theirs[at++];
      const size_t blank = line.find(' ');
      std::string ours = ShownWithoutControlCodes(line.substr(blank + 1));
      if (ours.find("\\{") != std::string::npos) continue;
      std::string their_text = their_line.substr(their_line.find_first_not_of(' '));
      const size_t digits = their_text.find_first_not_of("0123456789");
      EXPECT_EQ(their_text.substr(0, digits), line.substr(0, blank));
      their_text = their_text.substr(digits);
      EXPECT_EQ(Unindented(ours), Unindented(their_text)) << "line " << line.substr(0, blank);
      ++compared;
    }
    EXPECT_GT(compared, 0u);
  }

  // A listing line's text without the \{n} escapes of colour and position
  // codes and of their parameters.
  static std::string ShownWithoutControlCodes(const std::string& text) {
    std::string shown;
    int parameters = 0;
    for (size_t at = 0; at < text.size();) {
      if (text.compare(at, 2, "\\{") == 0) {
        const size_t close = text.find('}', at);
        const int code = std::stoi(text.substr(at + 2, close - at - 2));
        if (parameters > 0 || (code >= 0x10 && code <= 0x17)) {
          parameters = parameters > 0 ? parameters - 1 : (code >= 0x16 ? 2 : 1);
          at = close + 1;
          continue;
        }
      }
      if (text.compare(at, 2, "\\\\") == 0) {
        shown += text.substr(at, 2);
        at += 2;
        continue;
      }
      shown += text[at++];
    }
    return shown;
  }
};

// Each keyword between numbers, as programs write them, and between letters,
// where zmakebas finds a keyword only with a blank the ROM does not show.
std::string EveryKeywordBetween(bool letters) {
  std::vector<BasicLine> lines;
  for (int token = token::kRnd; token <= token::kCopy; ++token) {
    BasicLine line(token);
    const auto byte = static_cast<uint8_t>(token);
    if (byte == token::kRem) {
      line.Keyword(token::kPrint).Text(letters ? "a:" : "1:").Keyword(byte).Text("a 1");
    } else if (letters) {
      line.Keyword(token::kPrint).Text("a").Keyword(byte).Text("b");
    } else {
      line.Keyword(token::kPrint).Number(1).Keyword(byte).Number(1);
    }
    lines.push_back(line);
  }
  return BasicProgram(lines);
}

// Every byte in a string and in a REM, and the ones with a spelling of
// their own outside strings.
std::string EveryEscape() {
  std::string printable;
  std::string graphics;
  std::string tokens;
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    if (byte != '"') printable += static_cast<char>(byte);
  }
  for (int byte = 0x7F; byte < 0xA5; ++byte) graphics += static_cast<char>(byte);
  for (int byte = 0xA5; byte <= 0xFF; ++byte) tokens += static_cast<char>(byte);
  std::string every;
  for (int byte = 0; byte <= 0xFF; ++byte) every += static_cast<char>(byte);
  return BasicProgram({
      BasicLine(10).Keyword(token::kPrint).Text("\"" + printable + "\""),
      BasicLine(20).Keyword(token::kPrint).Text("\"" + graphics + "\""),
      BasicLine(30).Keyword(token::kPrint).Text("\"" + tokens + "\""),
      BasicLine(40).Keyword(token::kRem).Text(every),
      BasicLine(50).Keyword(token::kPrint).Text("\x90;\x8F;\x80;\x7F;`;\\;\xA4;\xAE"),
      BasicLine(60).Keyword(token::kRem).Text("ends in \\"),
      BasicLine(70).Keyword(token::kPrint).Text("\"ends in \\"),
  });
}

// INK to OVER with one parameter, AT and TAB with two, in strings and out;
// parameters that would otherwise be a quote, a hidden number's marker, a
// line end or a keyword.
std::string ColourCodes() {
  return BasicProgram({
      BasicLine(10)
          .Keyword(token::kPrint)
          .Text("\"\x10\x02red \x11\x06on yellow \x12\x01\x13\x01\x14\x01\x15\x00plain\""),
      BasicLine(20)
          .Keyword(token::kPrint)
          .Text("\"\x16\x05\x0A"
                "at\x17\x0D\x00tab\""sv),
      BasicLine(30).Keyword(token::kPrint).Text("\x10\x22;\"x\";\x11\x0E;\x16\xF5\x0D;").Number(1),
      BasicLine(40).Keyword(token::kRem).Text("\x10\x22\x16\x0E\x0D"),
  });
}

// Numbers as the Spectrum stores them, and where zmakebas would make
// another hidden number or none: DEF FN's parameter slots, BIN, a value that
// is not its digits', the Spectrum's own rounding of 0.5, digits with no
// hidden number, hidden numbers next to each other.
std::string Numbers() {
  return BasicProgram({
      BasicLine(10)
          .Keyword(token::kPrint)
          .Number(0)
          .Text(";")
          .Number(65535)
          .Text(";")
          .Number("65536", 65536)
          .Text(";")
          .Number("1e5", 1e5)
          .Text(";")
          .Number(".25", 0.25)
          .Text(";")
          .Number("007", 7)
          .Text(";")
          .Number("1.5e-3", 1.5e-3)
          .Text(";")
          .Number("3.14159", 3.14159),
      BasicLine(20)
          .Keyword(token::kLet)
          .Text("b=")
          .Keyword(token::kBin)
          .Number("101", 5)
          .Text("+")
          .Keyword(token::kBin)
          .Text(WrittenNumber("", 0)),
      BasicLine(30)
          .Keyword(token::kDefFn)
          .Text("f(x" + WrittenNumber("", 0) + ",y" + WrittenNumber("", 0) + ")=x*y"),
      BasicLine(40).Keyword(token::kGoTo).Number("10", 0),
      BasicLine(50).Keyword(token::kPrint).Text("0.5\x0E\x7F\x7F\xFF\xFF\xFF"),
      BasicLine(60)
          .Keyword(token::kPrint)
          .Text("12;")
          .Number(1)
          .Number(2)
          .Text(";")
          .Number(0)
          .Text("x1;")
          .Number(1)
          .Text("e5;a1;x12"),
  });
}

// Names and characters zmakebas would read as keywords, or read otherwise,
// written as they are stored.
std::string KeywordLookalikes() {
  return BasicProgram({
      BasicLine(10).Keyword(token::kLet).Text("at=pi2+sin+tot+Print1+play+spectrum+randomise"),
      BasicLine(20).Keyword(token::kLet).Text("str$=inkey$+chr$+screen$+val$+x$"),
      BasicLine(30)
          .Keyword(token::kLet)
          .Text("go")
          .Keyword(token::kTo)
          .Text("=def")
          .Keyword(token::kFn)
          .Text("a()+goto+gosub+deffn"),
      BasicLine(40).Keyword(token::kOpenStream).Text("#4:").Keyword(token::kPrint).Text("open#4"),
      BasicLine(50)
          .Keyword(token::kPrint)
          .Text("a<>b;a<=b;a>=b;a<")
          .Keyword(token::kGreaterOrEqual)
          .Text("b"),
      BasicLine(60)
          .Keyword(token::kPrint)
          .Keyword(token::kPi)
          .Text("x;")
          .Keyword(token::kRnd)
          .Text("a;x")
          .Keyword(token::kCode)
          .Text("a;\x90")
          .Keyword(token::kCode)
          .Text("\"\";\x90t"),
      BasicLine(70).Keyword(token::kPrint).Text(" a  ").Keyword(token::kAnd).Text(" b "),
      BasicLine(80)
          .Keyword(token::kPrint)
          .Text("\"PRINT at GO TO\"")
          .Keyword(token::kRem)
          .Text("REM at pi2 GO TO"),
  });
}

TEST_F(BasicListingTest, SpellsAndSpacesLinesAsTheSpectrumAndZmakebasRead) {
  struct Case {
    std::string stored;  // line 10's text, its 0x0D left out
    std::string listed;  // the listing's line
  };
  const std::vector<Case> cases = {
      {Kw(token::kLet) + "a=" + Kw(token::kInt) + "(" + Kw(token::kRnd) + "*" + WrittenNumber(10) +
           ")",
       "10 LET a=INT (RND*10)"},
      {Kw(token::kIf) + "a=" + WrittenNumber(1) + Kw(token::kThen) + Kw(token::kGoTo) +
           WrittenNumber(10),
       "10 IF a=1 THEN GO TO 10"},
      {Kw(token::kPrint) + Kw(token::kAt) + WrittenNumber(1) + "," + WrittenNumber(2) + ";" +
           Kw(token::kInk) + WrittenNumber(2) + ";\"\x90\x8E\x7F`\\\"",
       "10 PRINT AT 1,2; INK 2;\"\\a\\:.\\*`\\\\\""},
      {Kw(token::kLet) + "at=pi2+sin", "10 LET \\{97}t=\\{112}i2+\\{115}\\{105}n"},
      {Kw(token::kPrint) + "x12;a b", "10 PRINT x1\\{50};a\\{32}b"},
      {Kw(token::kPrint) + "\"\x10\x02"
                           "red\"",
       "10 PRINT \"\\{16}\\{2}red\""},
      {Kw(token::kPrint) + Kw(token::kValString) + "a$", "10 PRINT \\{174}a$"},
      {Kw(token::kRem) + " note\\", "10 REM  note\\{92}"},
  };
  for (const Case& c : cases) {
    const BasicListing listing = ListBasicProgram(BasicLine(10).Text(c.stored).Bytes());
    EXPECT_EQ(listing.text, c.listed + "\n");
    EXPECT_EQ(listing.lines, 1);
    EXPECT_TRUE(listing.notes.empty()) << listing.text;
  }
}

TEST_F(BasicListingTest, ZmakebasReadsEveryKindOfLineBackIntoItsBytes) {
  ExpectReadsBack(EveryKeywordBetween(false));
  ExpectReadsBack(EveryKeywordBetween(true));
  ExpectReadsBack(EveryEscape());
  ExpectReadsBack(ColourCodes());
  ExpectReadsBack(KeywordLookalikes());
  const BasicListing numbers = ExpectReadsBack(Numbers());
  // Only the hidden numbers whose value is not their digits' are told.
  EXPECT_EQ(NotedLines(numbers, ListingNoteKind::kNumberDiffers), (std::vector<int>{40, 50}))
      << numbers.text;
  EXPECT_NE(numbers.text.find("\n50 PRINT 0.5\n# 50: 0.5 is stored as 0.4999999999 "
                              "(7F 7F FF FF FF); zmakebas makes 80 00 00 00 00\n"),
            std::string::npos)
      << numbers.text;
}

TEST_F(BasicListingTest, ZmakebasReadsTheDemoCartridgesProgramsBack) {
  TempDir dir;
  ASSERT_EQ(std::system(
                (std::string(KESTREL_MAKE_CARTRIDGE) + " demo " + dir.PathOf("demo.mdr")).c_str()),
            0);
  const std::string image = dir.Read("demo.mdr");
  ChosenFiles chosen({});
  ScanCartridge(
      CartridgeImage(std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size())),
      RunMode::kConvert, chosen, chosen);
  int programs = 0;
  for (const ChosenFile& file : chosen.files()) {
    if (file.extracted.empty() || file.extracted[0] != file_header::kProgram) continue;
    const std::string_view data = std::string_view(file.extracted).substr(file_header::kSize);
    const std::string program(data.substr(0, static_cast<size_t>(little_endian::ReadWord(
                                                 file.extracted, file_header::kProgramLength))));
    const BasicListing listing = ExpectReadsBack(program);
    EXPECT_EQ(listing.text, ListProgramFile(file.extracted).text);
    ExpectListbasicAgrees(program);
    ++programs;
  }
  EXPECT_GE(programs, 2);
}

TEST_F(BasicListingTest, ZmakebasReadsRandomLinesBack) {
  // Lines of random pieces: keywords, names that are keywords, numbers,
  // strings and bytes of every value.
  std::mt19937 random(1982);
  const std::vector<std::string> names = {"a",   "at", "pi",  "go",  "def",   "str",  "print",
                                          "sin", "e",  "x12", "val", "gosub", "open", "play"};
  const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
  std::vector<BasicLine> lines;
  for (int number = 1; number <= 400; ++number) {
    BasicLine line(number);
    for (size_t piece = pick(12); piece > 0; --piece) {
      switch (pick(6)) {
        case 0:
          line.Keyword(static_cast<uint8_t>(token::kRnd + pick(91)));
          break;
        case 1:
          line.Text(names[pick(names.size())]);
          break;
        case 2:
          line.Number(static_cast<int>(pick(70000)));
          break;
        case 3:
          line.Text(std::string(1, "=+-*/(),;:<>$#. `\\\x0E"[pick(19)]));
          break;
        case 4: {
          std::string text = "\"";
          for (size_t n = pick(6); n > 0; --n) text += static_cast<char>(pick(256));
          line.Text(text + "\"");
          break;
        }
        default:
          line.Text(std::string(1, static_cast<char>(pick(256))));
      }
    }
    lines.push_back(line);
  }
  ExpectReadsBack(BasicProgram(lines));
}

TEST_F(BasicListingTest, ListbasicShowsTheLinesAsTheListingDoes) {
  ExpectListbasicAgrees(EveryKeywordBetween(false));
  ExpectListbasicAgrees(EveryEscape());
  ExpectListbasicAgrees(ColourCodes());
  ExpectListbasicAgrees(BasicProgram({
      BasicLine(10)
          .Keyword(token::kPrint)
          .Text("\"PRINT at GO TO\";a$;b")
          .Keyword(token::kAnd)
          .Text("c"),
      BasicLine(20)
          .Keyword(token::kSave)
          .Text("\"run\"")
          .Keyword(token::kLine)
          .Number(10)
          .Text(":")
          .Keyword(token::kLoad)
          .Text("\"\"")
          .Keyword(token::kCode)
          .Number(16384),
  }));
}

// Line `number`: PRINT and `count` numbers, each taking 7 bytes and 2
// characters.
std::string ManyNumbers(int number, int count) {
  BasicLine line(number);
  line.Keyword(token::kPrint);
  for (int i = 0; i < count; ++i) line.Number(1).Text(";");
  return line.Bytes();
}

TEST_F(BasicListingTest, LinesZmakebasCannotTakeAreCommentsAndTheRestReadsBack) {
  const std::string first = BasicLine(10).Keyword(token::kCls).Bytes();
  const std::string last = BasicLine(30).Keyword(token::kStop).Bytes();
  std::string no_line_end = BasicLine(20).Keyword(token::kCls).Bytes();
  no_line_end.back() = ':';
  struct Case {
    std::string what;
    std::string line;  // between lines 10 and 30
    int number;
  };
  const std::vector<Case> cases = {
      {"a number over 9999", BasicLine(10000).Keyword(token::kPrint).Number(1).Bytes(), 10000},
      {"a number not above the one before", BasicLine(5).Keyword(token::kCls).Bytes(), 5},
      {"a listing too long",
       BasicLine(20).Keyword(token::kRem).Text(std::string(2100, 'x')).Bytes(), 20},
      {"a line of more bytes than zmakebas makes", ManyNumbers(20, 600), 20},
      {"no line end", no_line_end, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BasicListing listing = ExpectReadsBack(first + c.line + last, first + last);
    EXPECT_EQ(NotedLines(listing, ListingNoteKind::kLineLeftOut), std::vector<int>{c.number});
    EXPECT_EQ(listing.lines, 2);
    EXPECT_NE(listing.text.find("\n# " + std::to_string(c.number) + " "), std::string::npos)
        << listing.text;
    for (const std::string& line : TextLines(listing.text)) EXPECT_LE(line.size(), 2029u);
  }
}

TEST_F(BasicListingTest, TheProgramEndsWhereTheRomsDoesOrWhereItIsCut) {
  const std::string whole = BasicLine(10).Keyword(token::kCls).Bytes() +
                            BasicLine(20).Keyword(token::kPrint).Number(1).Bytes();
  const std::string cut_line = BasicLine(30).Keyword(token::kPrint).Number(2).Bytes();
  struct Case {
    std::string what;
    std::string program;
    ListingNoteKind kind;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"a line numbered 16384", whole + BasicLine(16384).Keyword(token::kCls).Bytes() + cut_line,
       ListingNoteKind::kProgramStops,
       "line 16384 ends the program, as it does for the ROM: 19 bytes follow from there, not "
       "listed"},
      {"a line cut", whole + cut_line.substr(0, 8), ListingNoteKind::kCutShort,
       "the program is cut short: line 30 lacks 5 of its 9 bytes"},
      {"bytes after the last line", whole + "\x00\x1E\x0B"s, ListingNoteKind::kCutShort,
       "the program is cut short: it ends in 3 bytes that make no whole line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BasicListing listing = ExpectReadsBack(c.program, whole);
    ASSERT_EQ(listing.notes.size(), 1u);
    EXPECT_EQ(listing.notes[0].kind, c.kind);
    EXPECT_EQ(listing.notes[0].words, c.note);
    EXPECT_EQ(listing.text, "10 CLS \n20 PRINT 1\n# " + c.note + "\n");
  }

  // A file that ends before the program its header tells of.
  const std::string file = ProgramFile(whole + cut_line, 10);
  const BasicListing short_file = ListProgramFile(file.substr(0, file.size() - cut_line.size()));
  EXPECT_EQ(short_file.text,
            "10 CLS \n20 PRINT 1\n# the program is cut short: its file ends 13 bytes before it "
            "does\n");
  EXPECT_EQ(ListProgramFile(file).lines, 3);
}

}  // namespace
}  // namespace kestrel

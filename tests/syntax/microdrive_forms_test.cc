// The rewriting of microdrive forms as a function of a program file's bytes:
// which bytes are read as a form, which are left alone, and where the lines
// of a program begin and end.
#include "syntax/microdrive_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/same_bytes.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::SameBytes;

// A one-byte string holding `token`, for joining keywords into line text.
std::string Kw(uint8_t token) { return std::string(1, static_cast<char>(token)); }
// A number in its stored form: its digits followed by the hidden bytes, 7 bytes in all for N(1).
// N(59) and N(13) therefore carry the bytes 0x3B and 0x0D, which the rewriting must not read as
// ';' or as the end mark.
std::string N(int value) { return WrittenNumber(value); }
// One blank per byte, so a blanked form keeps the line's length field and every later offset as
// they were.
std::string Blanks(std::string_view span) { return std::string(span.size(), ' '); }

// Built once at namespace scope; Kw is defined above, so these are ready before any test runs.
const std::string kLoad = Kw(token::kLoad);
const std::string kSave = Kw(token::kSave);
const std::string kMerge = Kw(token::kMerge);
const std::string kVerify = Kw(token::kVerify);

// Line 10 with `text` as its text.
std::string Line(std::string_view text, int number = 10) {
  // The builder puts the two-byte number and the two-byte length field in front of the text and
  // the end mark after it; ReadsOnlyTheProgramsLines edits bytes 2 and 3 as that length.
  return BasicLine(number).Text(text).Bytes();
}

// A program file whose program is `basic`, with `variables` after it.
std::string File(const std::string& basic, const std::string& variables = "") {
  // The program length counts only `basic`, so `variables` lie past the program and must come
  // through the rewriting unchanged.
  return ProgramFile(basic + variables, 10, static_cast<int>(basic.size()));
}

struct Rewritten {
  std::string file;
  int changes;
};

// `file` is a copy that RewriteMicrodriveForms edits in place; the copy comes back with the number
// of forms it blanked.
Rewritten Rewrite(std::string file) {
  const int changes = RewriteMicrodriveForms(file);
  return {file, changes};
}

// Every case must blank exactly one form and leave each byte before and after it as it was.
TEST(MicrodriveFormsTest, BlanksEachFormFromTheStarThroughTheLastSeparator) {
  // The line's text is before + form + after; the form's bytes become blanks.
  struct Case {
    std::string what;
    std::string before;
    std::string form;
    std::string after;
  };
  // The channel part of a form up to and including its first separator; each case adds the drive
  // number and the second separator.
  const std::string m = "*\"m\";";
  const Case cases[] = {
      {"LOAD, drive 1", kLoad, m + N(1) + ";", "\"game\""},
      {"SAVE with commas", kSave, "*\"m\"," + N(1) + ",",
       "\"x\"" + Kw(token::kCode) + N(30000) + "," + N(100)},
      {"MERGE, channel M", kMerge, "*\"M\";" + N(1) + ";", "\"x\""},
      {"VERIFY", kVerify, m + N(1) + ";", "\"x\""},
      {"a variable as drive number", kLoad, m + "d;", "a$"},
      {"SGN PI", kLoad, m + Kw(token::kSgn) + Kw(token::kPi) + ";", "\"x\""},
      {"VAL \"1\"", kLoad, m + Kw(token::kVal) + "\"1\";", "\"x\""},
      {"two digits", kLoad, m + N(10) + ";", "\"x\""},
      {"no drive number", kLoad, m + ";", "\"x\""},
      {"a comma inside brackets", kLoad, m + "(" + N(1) + "," + N(2) + ");", "\"x\""},
      {"a ) with no ( open", kLoad, m + N(1) + ");", "\"x\""},
      {"stored numbers holding 3B and 0D", kLoad, m + N(59) + "+" + N(13) + ";", "\"x\""},
      {"; : and 0D in a string", kLoad, m + Kw(token::kLen) + "\"a;b:\r\";", "\"x\""},
      {"the separators differ", kLoad, "*\"m\"," + N(1) + ";", "\"x\""},
      {"after REM, which is not special", Kw(token::kRem) + "see " + kLoad, m + N(1) + ";",
       "\"x\""},
      {"EF EF 2A", kLoad + kLoad, m + N(1) + ";", "\"x\""},
      {"EF F8 2A", kLoad + kSave, m + N(1) + ";", "\"x\""},
      {"after a string holding 0D", Kw(token::kPrint) + "\"a\rb\":" + kLoad, m + N(1) + ";",
       "\"x\""},
      {"right before the end mark", kSave, m + N(1) + ";", ""},
      {"a form inside the brackets is part of the drive number", kLoad,
       m + "(" + kVerify + m + N(1) + ";);", "\"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file with the form and the one with blanks differ only inside the line's text, so any
    // change elsewhere fails SameBytes.
    const Rewritten rewritten = Rewrite(File(Line(c.before + c.form + c.after)));
    EXPECT_TRUE(SameBytes(rewritten.file, File(Line(c.before + Blanks(c.form) + c.after))));
    // In the last case the inner form lies inside the outer one's brackets, so the outer form is
    // blanked as a whole and counted once.
    EXPECT_EQ(rewritten.changes, 1);
  }
}

TEST(MicrodriveFormsTest, LeavesAnythingButAFormByteForByte) {
  // It stops before the second separator, so each case decides what, if anything, would end the
  // form.
  const std::string m1 = "*\"m\";" + N(1);  // a form up to its second separator
  // The digit, the marker byte and four zeros, so kLoad becomes the last stored byte of the number
  // and has to be skipped as number data.
  const std::string number_ending_in_load = std::string("1\x0E\0\0\0\0", 6) + kLoad;
  const struct {
    std::string what;
    std::string text;
  } cases[] = {
      {"the tape form", kLoad + "\"game\"" + Kw(token::kCode)},
      {"channel n", kLoad + "*\"n\";" + N(1) + ";\"x\""},
      {"channel b", kLoad + "*\"b\";\"x\""},
      {"channel t", kSave + "*\"t\";\"x\""},
      {"channel mm", kLoad + "*\"mm\";" + N(1) + ";\"x\""},
      {"a blank after the keyword", kLoad + " " + m1 + ";\"x\""},
      {"a blank before the first separator", kLoad + "*\"m\" ;" + N(1) + ";\"x\""},
      {"another keyword", Kw(token::kCat) + m1 + ";" + Kw(token::kPrint) + N(2) + "*" + N(3)},
      {"cut off by the end mark", kMerge + m1},
      {"the rest after the end mark", kLoad + m1 + "\r;\"x\""},
      {"a : before the second separator", kLoad + "*\"m\";a:" + Kw(token::kPrint) + "a;\"x\""},
      {"a : inside brackets", kLoad + "*\"m\";(" + N(1) + ":" + N(2) + ");\"x\""},
      {"a bracket left open", kVerify + "*\"m\";(" + N(1) + ";\"x\""},
      {"a string left open", kLoad + "*\"m\";\"abc;"},
      {"the keyword inside a string", Kw(token::kPrint) + "\"" + kLoad + m1 + ";\""},
      {"the keyword inside a stored number",
       Kw(token::kPrint) + number_ending_in_load + m1 + ";\"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = File(Line(c.text));
    const Rewritten rewritten = Rewrite(file);
    // A case passes only if the file is unchanged and nothing is counted.
    EXPECT_TRUE(SameBytes(rewritten.file, file));
    EXPECT_EQ(rewritten.changes, 0);
  }
}

TEST(MicrodriveFormsTest, CountsEveryFormOfEveryLine) {
  const std::string form = "*\"m\";" + N(1) + ";";
  const std::string drive2 = "*\"m\";" + N(2) + ";";
  const std::string program =
      Line(kSave + form + "\"a\":" + kLoad + drive2 + "\"b\"" + Kw(token::kCode), 10) +
      Line(Kw(token::kPrint) + "\"no\"", 20) + Line(kMerge + form + "\"c\"", 30);
  const std::string expected =
      Line(kSave + Blanks(form) + "\"a\":" + kLoad + Blanks(drive2) + "\"b\"" + Kw(token::kCode),
           10) +
      Line(Kw(token::kPrint) + "\"no\"", 20) + Line(kMerge + Blanks(form) + "\"c\"", 30);
  const Rewritten rewritten = Rewrite(File(program));
  EXPECT_TRUE(SameBytes(rewritten.file, File(expected)));
  EXPECT_EQ(rewritten.changes, 3);
}

// Only the program's lines are read: the header and the variables are not
// BASIC, and each line ends where its length field says.
TEST(MicrodriveFormsTest, ReadsOnlyTheProgramsLines) {
  const std::string form = "*\"m\";" + N(1) + ";";
  const std::string load = Line(kLoad + form + "\"x\"");
  const std::string loaded = Line(kLoad + Blanks(form) + "\"x\"");

  // Bytes 3-8 and the first line's number read EF * " m " ; 1 ;.
  const std::string header_like_form =
      HeaderedFile({.type = 0, .start = 0x2AEF, .program_length = 0x6D22, .autostart = 0x3B22},
                   BasicLine(0x313B).Keyword(token::kPrint).Text("\"x\"").Bytes());
  // A line whose length field says 0xFFFF: its text runs to the program's end.
  std::string long_length = load;
  // The loaded copy gets the same length bytes, so the expected file differs from the input only
  // in the blanked form.
  long_length[2] = long_length[3] = '\xFF';
  std::string long_length_loaded = loaded;
  long_length_loaded[2] = long_length_loaded[3] = '\xFF';
  // Line 10's length takes in a form after its end mark.
  const std::string after_end_mark =
      BasicLine(10).Keyword(token::kPrint).Number(1).Text("\r" + kLoad + form + "\"y\"").Bytes();

  struct Case {
    std::string what;
    std::string file;
    std::string expected;
    int changes;
  };
  const Case cases[] = {
      {"header bytes that read as a form", header_like_form, header_like_form, 0},
      {"a form in the variables", File(load, load), File(loaded, load), 1},
      {"the program ends before the second separator", ProgramFile(load, 10, 4 + 1 + 5 + 7),
       ProgramFile(load, 10, 4 + 1 + 5 + 7), 0},
      {"the file ends before the program length", ProgramFile(load, 10, 1000),
       ProgramFile(loaded, 10, 1000), 1},
      {"a line's length runs past the program", File(long_length, load),
       File(long_length_loaded, load), 1},
      {"a line's number and length run past the program", ProgramFile(Line("a") + load, 10, 6 + 3),
       ProgramFile(Line("a") + load, 10, 6 + 3), 0},
      {"the length field, not the end mark, ends a line", File(after_end_mark + load),
       File(after_end_mark + loaded), 1},
      {"a line of length 0", File(std::string("\0\5\0\0", 4) + load),
       File(std::string("\0\5\0\0", 4) + loaded), 1},
      {"program length 0", ProgramFile(load, 10, 0), ProgramFile(load, 10, 0), 0},
      {"an empty file", "", "", 0},
      {"a file shorter than its header", ProgramFile(load).substr(0, 8),
       ProgramFile(load).substr(0, 8), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rewritten rewritten = Rewrite(c.file);
    EXPECT_TRUE(SameBytes(rewritten.file, c.expected));
    EXPECT_EQ(rewritten.changes, c.changes);
  }
}

// Random programs of lines that mix forms with statements that only look like
// them; each statement is generated together with what the rewriting must
// make of it, so the whole rewritten file is known in advance.
class ProgramGenerator {
 public:
  // `rewritten` is the expected file and `forms` the count the rewriting must report.
  struct Program {
    std::string file;
    std::string rewritten;
    int forms = 0;
  };

  // A fixed seed gives the same programs on every run, so a failure can be repeated.
  explicit ProgramGenerator(uint32_t seed) : random_(seed) {}

  Program Next() {
    std::string basic;
    std::string rewritten;
    int forms = 0;
    int number = 0;
    // There are 1 to 8 lines of 1 to 4 statements each, joined by ':' with none after the last
    // one.
    for (int lines = 1 + Pick(8); lines > 0; --lines) {
      std::string text;
      std::string text_rewritten;
      for (int statements = 1 + Pick(4); statements > 0; --statements) {
        const Statement statement = Pick(2) == 0 ? Form() : NotAForm();
        const std::string separator = statements > 1 ? ":" : "";
        text += statement.text + separator;
        text_rewritten += statement.rewritten + separator;
        // Only Form gives a rewritten text unlike its text (a form is never empty, so its blanks
        // always differ), so this counts exactly the forms.
        forms += statement.text == statement.rewritten ? 0 : 1;
      }
      // `number` starts at 0 and grows by 1 to 100 per line, so line numbers rise and stay at or
      // below 800.
      number += 1 + Pick(100);
      basic += BasicLine(number).Text(text).Bytes();
      rewritten += BasicLine(number).Text(text_rewritten).Bytes();
    }
    // Variables that hold a form and the start of a line.
    const std::string variables =
        Pick(2) == 0 ? ""
                     : Line(kLoad + "*\"m\";" + N(1) + ";\"v\"") + std::string(1 + Pick(5), '\xEF');
    const int autostart = Pick(10000);
    // The program length leaves out `variables`, so the form inside them must stay as it is.
    const int length = static_cast<int>(basic.size());
    return {ProgramFile(basic + variables, autostart, length),
            ProgramFile(rewritten + variables, autostart, length), forms};
  }

 private:
  struct Statement {
    std::string text;
    std::string rewritten;
  };

  // Uniform over 0 to choices - 1 inclusive; `choices` must be at least 1.
  int Pick(int choices) { return std::uniform_int_distribution<int>(0, choices - 1)(random_); }

  // The reference points into `items`, so callers copy it within the same full expression, as
  // every braced list passed here allows.
  template <typename T>
  const T& PickOf(const std::vector<T>& items) {
    return items[static_cast<size_t>(Pick(static_cast<int>(items.size())))];
  }

  // The four keywords that can take a form.
  uint8_t Keyword() {
    return PickOf<uint8_t>({token::kLoad, token::kSave, token::kMerge, token::kVerify});
  }
  std::string Separator() { return Pick(2) == 0 ? ";" : ","; }

  // A drive number with no ";" or "," outside strings, numbers and brackets;
  // the stored numbers hold bytes of every kind.
  std::string Drive() {
    // Each case is a drive number that a form must take in whole.
    switch (Pick(8)) {
      case 0:
        return N(Pick(65536));
      case 1:
        // The digits stay "1.5" while the stored value runs from 1/1024 (Pick gives 0) to 1024
        // (Pick gives 1048575), so the hidden bytes take many values.
        return WrittenNumber("1.5", (Pick(1 << 20) + 1) / 1024.0);
      case 2:
        return "d";
      case 3:
        return Kw(token::kSgn) + Kw(token::kPi);
      case 4:
        // The ';' and ':' inside the string must not end the drive number.
        return Kw(token::kVal) + "\"1;:\"";
      case 5:
        return "(" + N(Pick(256)) + "," + N(Pick(256)) + ")";
      case 6:
        // The empty drive number, as in "no drive number" above.
        return "";
      default:
        // The stored 59 carries 0x3B, and the ')' has no '(' open, as in "a ) with no ( open".
        return N(59) + ")";
    }
  }

  // The text after a form, kept as it is; it may be empty because ':' or the end mark can follow.
  std::string Tail() {
    switch (Pick(4)) {
      case 0:
        return "\"name\"";
      case 1:
        return "\"code\"" + Kw(token::kCode) + N(Pick(65536)) + "," + N(Pick(65536));
      case 2:
        return "a$";
      default:
        return "";
    }
  }

  // The prefixes put the keyword at a statement's start, after REM, after THEN or right after
  // LOAD; the channel letter and both separators are picked independently, so mixed separators
  // come up too.
  Statement Form() {
    const std::string before =
        PickOf<std::string>({"", Kw(token::kRem), Kw(token::kIf) + "a" + Kw(token::kThen), kLoad});
    const std::string form =
        "*\"" + std::string(Pick(2) == 0 ? "m" : "M") + "\"" + Separator() + Drive() + Separator();
    const std::string keyword = Kw(Keyword());
    const std::string tail = Tail();
    // Only the form is blanked; the prefix, keyword and tail stay in the rewritten text.
    return {before + keyword + form + tail, before + keyword + Blanks(form) + tail};
  }

  Statement NotAForm() {
    std::string text;
    switch (Pick(8)) {
      case 0:  // the tape form
        text = Kw(Keyword()) + Tail();
        break;
      case 1:  // another channel
        text = Kw(Keyword()) + "*\"" + PickOf<std::string>({"n", "b", "t", "mm"}) + "\"" +
               Separator() + Drive() + Separator() + Tail();
        break;
      case 2:  // ended by ":" or the end mark before the second separator
        // With no second separator the statement ends at ':' or at the end mark, so it is no form.
        text = Kw(Keyword()) + "*\"m\"" + Separator() + Drive();
        break;
      case 3:  // inside a string
        text = Kw(token::kPrint) + "\"" + Kw(Keyword()) + "*\"m\";" + N(1) + ";\"";
        break;
      case 4:  // a stored number whose last byte is the keyword
        text = Kw(token::kPrint) + std::string("1\x0E\0\0\0\0", 6) + Kw(Keyword()) + "*\"m\";" +
               N(1) + ";\"x\"";
        break;
      case 5:  // after another keyword
        text = Kw(PickOf<uint8_t>({token::kCat, token::kList, token::kPrint})) + "*\"m\";" +
               Drive() + ";";
        break;
      case 6:
        // A '*' that does not follow a form keyword.
        text = Kw(token::kLet) + "a=b*" + N(Pick(100));
        break;
      default:
        text = Kw(token::kRem) + "text";
        break;
    }
    // Text and rewritten text are the same, so Next counts no form here.
    return {text, text};
  }

  std::mt19937 random_;
};

TEST(MicrodriveFormsTest, GeneratedProgramsChangeOnlyInTheirForms) {
  ProgramGenerator generator(20260808);
  int forms = 0;
  // The loop stops at the first failure, so a single fault does not flood the output with up to
  // 400 traces.
  for (int i = 0; i < 400 && !HasFailure(); ++i) {
    SCOPED_TRACE("program " + std::to_string(i));
    const ProgramGenerator::Program program = generator.Next();
    const Rewritten rewritten = Rewrite(program.file);
    EXPECT_TRUE(SameBytes(rewritten.file, program.rewritten));
    EXPECT_EQ(rewritten.changes, program.forms);
    forms += program.forms;
  }
  // About 4.5 lines of 2.5 statements, half of them forms, give about 5.6 forms per program,
  // roughly 2250 in all, well above 400.
  EXPECT_GT(forms, 400);  // the programs hold forms, not only look-alikes
}

}  // namespace
}  // namespace kestrel

// The rewriting of tape loads over generated programs: only the loads
// change (the inserted drive form and the name in quotes), every other
// byte of every line stays, and every line's length field, the program's
// length and its variables agree with the bytes.
#include "syntax/microdrive_loads.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cartridge/microdrive_pack.h"
#include "support/tape_bytes.h"
#include "syntax/basic_tokens.h"
#include "syntax/stored_lines.h"
#include "testkit/basic_program_builder.h"

namespace kestrel {
namespace {

// A line's text with the inserted drive forms taken out and every string
// emptied: what must be the same before and after.
std::string Skeleton(std::string_view text) {
  // Walks the text one element at a time, as ElementEnd splits it. It drops each drive form that
  // follows a LOAD, MERGE or VERIFY keyword byte and turns every string into an empty pair of
  // quotes, so only the bytes that must survive are compared.
  std::string skeleton;
  for (size_t at = 0; at < text.size();) {
    // The at > 0 test comes first so text[at - 1] is never read before the start; a form at offset
    // 0 has no keyword byte before it and is kept.
    if (text.substr(at, kDriveOneForm.size()) == kDriveOneForm && at > 0 &&
        (static_cast<uint8_t>(text[at - 1]) == token::kLoad ||
         static_cast<uint8_t>(text[at - 1]) == token::kMerge ||
         static_cast<uint8_t>(text[at - 1]) == token::kVerify)) {
      at += kDriveOneForm.size();
      continue;
    }
    size_t end = ElementEnd(text, at, text.size());
    if (text[at] == '"') {
      // A quote inside a string is written twice: one string.
      while (end < text.size() && text[end] == '"') end = ElementEnd(text, end, text.size());
      // The quoted name may change, so a string keeps only its place here, not its contents.
      skeleton.append("\"\"");
    } else {
      skeleton.append(text.substr(at, end - at));
    }
    at = end;
  }
  return skeleton;
}

// A random statement of the kinds loaders are made of.
void AddStatement(BasicLine& line, std::mt19937& random) {
  // The names include an empty name, a doubled quote and the string variable n$, so the rewrite
  // meets more than simple literal names.
  const char* names[] = {"\"\"", "\"a\"", "\"code\"", "\"x\"\"y\"", "\"long name!\"", "n$"};
  const uint8_t suffixes[] = {0, token::kCode, token::kScreenString, token::kData, token::kLine};
  const uint8_t keywords[] = {token::kLoad, token::kMerge, token::kVerify, token::kSave};
  // Cases 0 to 7 give a LOAD, MERGE, VERIFY or SAVE statement, so about two thirds of all
  // statements are tape commands; the rest must come through unchanged.
  switch (random() % 12) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
      line.Keyword(keywords[random() % 4]).Text(names[random() % 6]);
      // A suffix of 0 means none. DATA is followed by an array name, and the other suffixes may
      // take a number from 0 to 65535.
      const uint8_t suffix = suffixes[random() % 5];
      if (suffix == token::kData) {
        line.Keyword(suffix).Text(random() % 2 ? "a$()" : "b()");
      } else if (suffix != 0) {
        line.Keyword(suffix);
        if (random() % 2) line.Number(static_cast<int>(random() % 65536));
      }
      break;
    }
    case 8:
      // LOAD and quotes inside a PRINT string look like a load but must not be rewritten.
      line.Keyword(token::kPrint).Text("\"LOAD \"\"\"\":\"").Text(";").Number(1);
      break;
    case 9:
      line.Keyword(token::kFor).Text("i=").Number(1).Keyword(token::kTo).Number(3);
      break;
    case 10:
      line.Keyword(token::kNext).Text("i");
      break;
    default:
      // A LOAD that follows THEN, not one at the start of a statement.
      line.Keyword(token::kIf).Text("a").Keyword(token::kThen).Keyword(token::kLoad).Text("\"\"");
      break;
  }
}

TEST(MicrodriveLoadsTest, OnlyLoadsChangeAndEveryLengthAgrees) {
  // A fixed seed builds the same 300 programs on every run, so SCOPED_TRACE's program_number finds
  // a failing one again.
  std::mt19937 random(20261213);
  int rewritten = 0;
  for (int program_number = 0; program_number < 300; ++program_number) {
    std::vector<BasicLine> lines;
    const int line_count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < line_count; ++i) {
      BasicLine line(10 * (i + 1));
      const int statements = 1 + static_cast<int>(random() % 4);
      for (int s = 0; s < statements; ++s) {
        if (s > 0) line.Text(":");
        AddStatement(line, random);
      }
      // On average one line in five ends with a REM that spells LOAD in letters, not as a keyword
      // byte.
      if (random() % 5 == 0) line.Keyword(token::kRem).Text("LOAD \"\"");
      lines.push_back(line);
    }
    const std::string program = BasicProgram(lines);
    // Up to 19 bytes of variables follow the program and must come out unchanged after the new
    // program's end.
    const std::string variables(random() % 20, '\x41');
    std::string tape =
        testing::TapeOf(0, "run", program + variables, 10, static_cast<int>(program.size()));
    for (int i = 0; i < 4; ++i) {
      // Four more tape files of random type follow, each holding five 0x0D bytes; parameter 2 is 5
      // for type 0 and 32768 otherwise.
      const int type = static_cast<int>(random() % 4);
      const char* file_names[] = {"a", "code", "", "x\"y"};
      tape += testing::TapeOf(type, file_names[random() % 4], std::string(5, '\x0D'), 32768,
                              type == 0 ? 5 : 32768);
    }
    PackReading reading = ReadPackTapes({{"t.tap", tape}});
    ASSERT_TRUE(reading.ok()) << reading.problem;
    MakeMicrodriveReady(reading.files);
    const TapeFile& after = reading.files.front().file;
    SCOPED_TRACE(program_number);

    // parameter2 after the rewrite is taken as the new program length, and the checks below test
    // that it agrees with the bytes.
    const std::string_view new_program =
        std::string_view(after.data).substr(0, static_cast<size_t>(after.parameter2));
    EXPECT_EQ(std::string_view(after.data).substr(new_program.size()), variables);
    const std::vector<StoredLine> old_lines = StoredLines(program);
    const std::vector<StoredLine> new_lines = StoredLines(new_program);
    ASSERT_EQ(new_lines.size(), old_lines.size());
    // Lines must lie end to end from offset 0: each start equals the previous end, and the last
    // end equals the program length.
    size_t expected_start = 0;
    for (size_t i = 0; i < new_lines.size(); ++i) {
      const StoredLine& line = new_lines[i];
      EXPECT_EQ(line.start, expected_start);
      EXPECT_EQ(line.number, old_lines[i].number);
      EXPECT_EQ(new_program[line.end - 1], '\x0D');
      EXPECT_EQ(Skeleton(new_program.substr(line.text, line.end - line.text)),
                Skeleton(std::string_view(program).substr(old_lines[i].text,
                                                          old_lines[i].end - old_lines[i].text)));
      expected_start = line.end;
    }
    EXPECT_EQ(expected_start, new_program.size());
    // A program counts as rewritten only when its length changed, since inserting a drive form
    // lengthens it.
    rewritten += new_program.size() != program.size() ? 1 : 0;
  }
  EXPECT_GT(rewritten, 50);  // the generator does reach programs that change
}

}  // namespace
}  // namespace kestrel

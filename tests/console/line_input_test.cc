/*
 * Checks how a typed line is split into text items and how ReadLine edits, echoes and ends a line.
 * ReadLine works through a Console that joins a Screen and a ScriptedKeyboard, so each test can
 * look at both the returned text and the screen rows.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::ScriptedKeyboard;

// An item skips leading blanks and ends at a comma or the line's end. A quoted item keeps commas
// and blanks and ends at its closing quote. Text after the closing quote is dropped, so "\"  q\" ,
// r" gives "  q".
TEST(KeyboardLineTest, TextItems) {
  struct Case {
    const char* line;
    const char* item;
  };
  const Case cases[] = {
      {"1,x", "1"},
      {"  abc  ", "abc  "},  // leading blanks skipped, trailing kept
      {"", ""},
      {"   ", ""},
      {"\"a, b\"", "a, b"},  // quoted: commas and blanks kept
      {"\"  q\" , r", "  q"},
      {"\"open", "open"},  // an unclosed quote runs to the end
      {"1 ", "1 "},
      {",x", ""},
  };
  for (const Case& c : cases) {
    KeyboardLine line(c.line);
    EXPECT_EQ(line.TakeTextItem(), c.item) << c.line;
  }
}

class ReadLineTest : public ::testing::Test {
 protected:
  // Each call makes a fresh keyboard and console but shares screen_, so a test can inspect what
  // the last read echoed.
  std::string Read(std::string keys, std::string_view prompt = "") {
    ScriptedKeyboard keyboard(std::move(keys));
    Console console(screen_, keyboard);
    return ReadLine(console, prompt).text();
  }
  Screen screen_;
};

TEST_F(ReadLineTest, EditingKeys) {
  EXPECT_EQ(Read("abc\bd\n"), "abd");
  EXPECT_EQ(Read("abc\x7f\x7f"
                 "e\n"),
            "ae");                         // 127 is Backspace too
  EXPECT_EQ(Read("abc\x1b[Dx\n"), "abx");  // Left arrow
  EXPECT_EQ(Read("abc\x1bxy\n"), "xy");    // Esc clears the line
  EXPECT_EQ(Read("\b\x1b[Da\x01\t\xff"
                 "b\n"),
            "ab");  // other keys ignored
  // Of 300 typed characters only the first 255 are kept, and the rest are ignored.
  EXPECT_EQ(Read(std::string(300, 'q') + "\n"), std::string(255, 'q'));
}

TEST_F(ReadLineTest, EchoesThePromptAndTheLineThenEndsTheRow) {
  Read("ab\bc\n", "name? ");
  // The 'b' erased by Backspace leaves a blank cell after "ac", and Enter moves the cursor to the
  // start of the next row.
  EXPECT_EQ(screen_.RowText(0).substr(0, 10), "name? ac  ");
  EXPECT_EQ(screen_.row(), 1);
  EXPECT_EQ(screen_.column(), 0);
}

// Break (0x03) and running out of scripted keys both throw ProgramEnd rather than returning the
// partly typed line.
TEST_F(ReadLineTest, BreakAndEndOfInputEndTheProgram) {
  for (const char* keys : {"ab\x03", "ab"}) {
    EXPECT_THROW(Read(keys), ProgramEnd) << keys;
  }
}

}  // namespace
}  // namespace kestrel

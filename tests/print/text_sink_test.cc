#include "print/text_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/directory.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::ScriptedKeyboard;
using testing::TempDir;

// A text sink that records what reaches a file, without a file.
class RecordingSink : public TextSink {
 public:
  bool IsScreen() const override { return false; }
  int Column() const override { return column_; }
  void Write(std::string_view bytes) override {
    text_ += bytes;
    column_ += static_cast<int>(bytes.size());
  }
  void LineEnd() override {
    text_ += "\r\n";
    column_ = 0;
  }
  std::string text_;
  int column_ = 0;
};

class ScreenItemsTest : public ::testing::Test {
 protected:
  void MoveTo(int column) {
    while (screen_.column() < column) screen_.ShowGlyph('.');
  }
  Screen screen_;
  ScriptedKeyboard keyboard_{""};
  ScreenSink sink_{screen_, keyboard_};
};

TEST(FileItemsTest, NumbersZonesAndTabs) {
  RecordingSink file;
  PrintNumber(file, 5);
  EXPECT_EQ(file.text_, " 5 ");

  file = RecordingSink();
  file.Write(std::string(70, 'a'));
  AdvanceZone(file);  // text files have no width
  EXPECT_EQ(file.Column(), 84);

  file = RecordingSink();
  file.Write("abcde");
  TabTo(file, 3);  // behind the column: a new line, then 2 blanks
  EXPECT_EQ(file.text_, "abcde\r\n  ");

  for (int position : {0, 300}) {
    file = RecordingSink();
    TabTo(file, position);
    EXPECT_EQ(file.text_, "") << position;
  }

  // The catalogue's detail indent: a tab to 10 and a zone advance give 14 blanks.
  file = RecordingSink();
  TabTo(file, 10);
  AdvanceZone(file);
  EXPECT_EQ(file.text_, std::string(14, ' '));

  file = RecordingSink();
  PrintNumber(file, 1);
  PrintText(file, " :program: ");
  EXPECT_EQ(file.text_, " 1  :program: ");
}

TEST(FileItemsTest, TextFileWritesCrLfLines) {
  TempDir dir;
  {
    TextFile file(Directory::Open(dir.path()).CreateByteFile("out.txt", 0));
    PrintText(file, "a");
    EndLine(file);
    PrintNumber(file, -3);
    file.Close();
  }
  EXPECT_EQ(dir.Read("out.txt"), "a\r\n-3 ");
}

TEST_F(ScreenItemsTest, ItemsThatDoNotFitStartOnTheNextRow) {
  MoveTo(61);
  PrintText(sink_, std::string(20, 'x'));
  EXPECT_EQ(screen_.row(), 1);
  EXPECT_EQ(screen_.column(), 20);
  EXPECT_EQ(screen_.RowText(1).substr(0, 20), std::string(20, 'x'));

  screen_.Clear();
  MoveTo(60);
  PrintText(sink_, std::string(20, 'y'));  // fits exactly, then wraps
  EXPECT_EQ(screen_.RowText(0).substr(60), std::string(20, 'y'));
  EXPECT_EQ(screen_.row(), 1);
  EXPECT_EQ(screen_.column(), 0);

  screen_.Clear();
  PrintText(sink_, std::string(80, 'z'));
  EndLine(sink_);  // leaves one empty row
  EXPECT_EQ(screen_.row(), 2);

  screen_.Clear();
  MoveTo(5);
  PrintText(sink_, std::string(90, 'w'));  // longer than a row: a new row first
  EXPECT_EQ(screen_.RowText(0).substr(0, 6), ".....\x20");
  EXPECT_EQ(screen_.RowText(1), std::string(80, 'w'));
}

TEST_F(ScreenItemsTest, ZonesAndTabsOnTheScreen) {
  MoveTo(55);
  AdvanceZone(sink_);
  EXPECT_EQ(screen_.column(), 56);
  AdvanceZone(sink_);  // from 56 on a zone advance ends the line
  EXPECT_EQ(screen_.row(), 1);
  EXPECT_EQ(screen_.column(), 0);

  screen_.Clear();
  MoveTo(30);
  TabTo(sink_, 100);  // column 19 on the 80-column screen: behind, so a new row
  EXPECT_EQ(screen_.row(), 1);
  EXPECT_EQ(screen_.column(), 19);

  screen_.Clear();
  TabTo(sink_, 90);
  EXPECT_EQ(screen_.column(), 9);
}

TEST_F(ScreenItemsTest, ControlBytesAct) {
  screen_.Put("ab\tc");
  EXPECT_EQ(screen_.RowText(0).substr(0, 9), "ab      c");
  screen_.Put("\x1d\x1d");  // two left
  EXPECT_EQ(screen_.column(), 7);
  screen_.Put("\x1e\x1f\x1f");  // up at row 0 does nothing, then down twice
  EXPECT_EQ(screen_.row(), 2);
  screen_.Put("\x0b");
  EXPECT_EQ(screen_.row(), 0);
  EXPECT_EQ(screen_.column(), 0);
  screen_.Put("\x1d");  // left at row 0, column 0: nothing
  EXPECT_EQ(screen_.column(), 0);
  screen_.Put("\x1f\x1d");  // from column 0 to column 79 of the row above
  EXPECT_EQ(screen_.row(), 0);
  EXPECT_EQ(screen_.column(), 79);
  screen_.Put("\x01\x08");  // shown as glyphs, wrapping from column 79
  EXPECT_EQ(screen_.At(0, 79).byte, 1);
  EXPECT_EQ(screen_.At(1, 0).byte, 8);
  screen_.Put("\x0c");
  EXPECT_EQ(screen_.RowText(1), std::string(80, ' '));
}

TEST_F(ScreenItemsTest, ScrollsWithinTheTop24Rows) {
  screen_.SetColours(10, 0);
  screen_.Clear();
  for (int i = 0; i < 30; ++i) {
    PrintText(sink_, "line " + std::to_string(i));
    EndLine(sink_);
  }
  EXPECT_EQ(screen_.row(), 23);
  EXPECT_EQ(screen_.RowText(22).substr(0, 7), "line 29");
  EXPECT_EQ(screen_.RowText(0).substr(0, 7), "line 7 ");
  EXPECT_EQ(screen_.RowText(24), std::string(80, ' '));
  EXPECT_EQ(screen_.At(23, 0).foreground, 10);
}

TEST(ScreenColoursTest, RangesAndBlink) {
  Screen screen;
  screen.SetColours(26, 12);
  EXPECT_EQ(screen.foreground(), 10);
  EXPECT_TRUE(screen.blink());
  EXPECT_EQ(screen.background(), 4);
  for (auto [f, b] : {std::pair{32, 0}, std::pair{-1, 0}, std::pair{7, 16}}) {
    try {
      screen.SetColours(f, b);
      FAIL() << f << "," << b;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 5);
    }
  }
}

}  // namespace
}  // namespace kestrel

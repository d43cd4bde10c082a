/*
 * Checks that TerminalRenderer turns a Screen model into terminal bytes. The first render clears
 * the terminal and draws all 2000 cells, each colour change being an SGR reset followed by codes,
 * and later renders send only changed cells and cursor moves. LeaveSequence puts the terminal back
 * in order. FakeTerminal replays the bytes and accepts only cursor moves, the full clear, SGR and
 * the ?25 and ?7 modes, failing the test on anything else. ExpectShows compares its cells with the
 * model through Cp437Glyph and the SGR tables.
 */
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace kestrel {
namespace {

// SGR colour numbers of the DOS colours, written out independently.
constexpr int kForegroundSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// The tables are indexed by the model's colour number. DOS numbers colours in the order blue,
// green, red while SGR uses red, green, blue, so DOS 1 (blue) is 34. Foregrounds 8 to 15 use the
// bright codes 90 to 97; backgrounds have only 8 entries.
constexpr int kBackgroundSgr[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// An 80 x 25 terminal that understands just what the renderer may send, and
// fails the test on anything else.
class FakeTerminal {
 public:
  // A cell holds SGR numbers rather than model colour numbers, so it can be compared with the
  // tables directly.
  struct Cell {
    std::string glyph = " ";
    int foreground = 0;  // SGR number; 0 for the terminal's default
    int background = 0;
    bool blink = false;
  };

  // written_ is cleared first, so it names only the cells drawn by this batch of bytes. ESC must
  // open a CSI sequence. Bytes below 0x20 and 0x7f fail the test, and anything else is one UTF-8
  // glyph.
  void Apply(std::string_view bytes) {
    written_.clear();
    size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
        ASSERT_LT(j, bytes.size()) << "unterminated sequence";
        Control(std::string(bytes.substr(i + 2, j - i - 2)), bytes[j]);
        i = j + 1;
      } else if (b < 0x20 || b == 0x7f) {
        FAIL() << "control byte " << int{b} << " sent as text";
      } else {
        // The glyph's length comes from its lead byte alone: one byte below 0x80, two below 0xE0,
        // three below 0xF0, else four.
        const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Print(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  const Cell& At(int row, int column) const { return cells_[row][column]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool wrap() const { return wrap_; }
  // The cells written by the last Apply.
  const std::set<std::pair<int, int>>& written() const { return written_; }

 private:
  // Each ';' starts a new number, and an empty field counts as 0. So "" gives {0}, which makes a
  // bare "\x1b[m" a reset.
  static std::vector<int> Numbers(const std::string& params) {
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        EXPECT_TRUE(c >= '0' && c <= '9') << params;
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    return numbers;
  }

  void Control(const std::string& params, char final) {
    // ?25 is cursor visibility and ?7 is line wrapping; 'h' turns the mode on and 'l' turns it
    // off.
    if (params == "?25" || params == "?7") {
      ASSERT_TRUE(final == 'h' || final == 'l');
      (params == "?25" ? cursor_visible_ : wrap_) = final == 'h';
      return;
    }
    const std::vector<int> n = Numbers(params);
    switch (final) {
      case 'H':
        // Positions are 1-based, so "5;10" puts the cursor on row 4, column 9. Any move also
        // clears at_edge_.
        row_ = params.empty() ? 0 : n[0] - 1;
        column_ = n.size() < 2 ? 0 : n[1] - 1;
        ASSERT_TRUE(row_ >= 0 && row_ < 25 && column_ >= 0 && column_ < 80) << params;
        at_edge_ = false;
        break;
      case 'J':
        ASSERT_EQ(params, "2");
        // Only "2J" is accepted. It blanks every cell in the current pen colours, without blink.
        for (auto& row : cells_) row.fill(Cell{" ", pen_.foreground, pen_.background, false});
        break;
      case 'm':
        // Codes apply left to right, so "0;5;97;44" resets the pen, then sets blink, the
        // foreground and the background.
        for (int v : n) {
          if (v == 0) {
            pen_ = Cell{};
          } else if (v == 5) {
            pen_.blink = true;
          } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
            pen_.foreground = v;
          } else if (v >= 40 && v <= 47) {
            pen_.background = v;
          } else {
            ADD_FAILURE() << "unexpected SGR " << v;
          }
        }
        break;
      default:
        FAIL() << "unexpected sequence " << params << final;
    }
  }

  // Text may be drawn only with wrapping off and never past column 80. Writing column 80 sets
  // at_edge_ instead of moving on, so the renderer must position the cursor again before the next
  // glyph.
  void Print(const std::string& glyph) {
    ASSERT_FALSE(wrap_) << "text drawn with wrapping on";
    ASSERT_FALSE(at_edge_) << "text drawn past column 80 on row " << row_ + 1;
    Cell& cell = cells_[row_][column_];
    cell = pen_;
    cell.glyph = glyph;
    written_.insert({row_, column_});
    if (column_ == 79) {
      at_edge_ = true;
    } else {
      ++column_;
    }
  }

  std::array<std::array<Cell, 80>, 25> cells_{};
  Cell pen_;
  int row_ = 0;
  int column_ = 0;
  bool at_edge_ = false;
  // Both modes start on, as a terminal's usually do. ExpectShows demands them on after every
  // render, so the renderer has to restore them after drawing.
  bool cursor_visible_ = true;
  bool wrap_ = true;
  std::set<std::pair<int, int>> written_;
};

// Expects the terminal to show exactly what the model holds.
void ExpectShows(const FakeTerminal& terminal, const Screen& screen) {
  // Only the first five mismatching cells are reported, to keep a broken render's output short.
  int mismatches = 0;
  for (int r = 0; r < Screen::kHeight; ++r) {
    for (int c = 0; c < Screen::kWidth; ++c) {
      const Screen::Cell& want = screen.At(r, c);
      const FakeTerminal::Cell& got = terminal.At(r, c);
      // The model keeps blink apart from a foreground of 0 to 15, and its byte is shown through
      // Cp437Glyph.
      const bool same =
          got.glyph == Cp437Glyph(want.byte) && got.foreground == kForegroundSgr[want.foreground] &&
          got.background == kBackgroundSgr[want.background] && got.blink == want.blink;
      if (!same && ++mismatches <= 5) {
        ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << ": shows '" << got.glyph << "' "
                      << got.foreground << "/" << got.background << " blink " << got.blink
                      << ", model has byte " << int{want.byte} << " colours "
                      << int{want.foreground} << "/" << int{want.background};
      }
    }
  }
  EXPECT_EQ(terminal.row(), screen.row());
  EXPECT_EQ(terminal.column(), screen.column());
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_TRUE(terminal.wrap());
}

TEST(TerminalRendererTest, FirstRenderClearsAndDrawsEveryCell) {
  Screen screen;
  screen.SetColours(10, 0);
  screen.Put("Light green");
  // Foreground 15 + 16 = 31 is colour 15 with blink, expected as "0;5;97;44".
  screen.SetColours(15 + 16, 1);
  screen.Put(" blinking white on blue ");
  screen.SetColours(14, 4);
  screen.Put("\xC9\xCD\xBB\x01");
  screen.SetColours(7, 0);
  screen.Put("\r\nsecond row");

  TerminalRenderer renderer;
  const std::string out = renderer.Render(screen);
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1H\x1b[0;92;40mLight green\x1b[0;5;97;44m blinking"),
            std::string::npos);
  // Colour 14 on 4 is SGR 93 on 41, and the bytes 0xC9 0xCD 0xBB 0x01 show as ╔═╗☺.
  EXPECT_NE(out.find("\x1b[0;93;41m╔═╗☺"), std::string::npos);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_NE(out.find("\x1b[" + std::to_string(r) + ";1H"), std::string::npos) << r;
  }
  FakeTerminal terminal;
  terminal.Apply(out);
  ExpectShows(terminal, screen);
  // The first render writes all 2000 cells, blanks included.
  EXPECT_EQ(terminal.written().size(), 25u * 80u);
}

TEST(TerminalRendererTest, EveryColourMapsToItsSgr) {
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      Screen screen;
      screen.SetColours(fg, bg);
      screen.Put("X");
      TerminalRenderer renderer;
      // The expected SGR is the reset 0, then 5 for a foreground of 16 or more, then the table
      // codes for fg % 16 and bg. For example, fg 20 on bg 3 gives "0;5;31;46".
      const std::string sgr = std::string("\x1b[0;") + (fg >= 16 ? "5;" : "") +
                              std::to_string(kForegroundSgr[fg % 16]) + ";" +
                              std::to_string(kBackgroundSgr[bg]) + "mX";
      EXPECT_NE(renderer.Render(screen).find(sgr), std::string::npos)
          << "foreground " << fg << " background " << bg;
    }
  }
}

TEST(TerminalRendererTest, LaterRendersRewriteOnlyWhatChanged) {
  Screen screen;
  screen.Put("Menu");
  TerminalRenderer renderer;
  FakeTerminal terminal;
  terminal.Apply(renderer.Render(screen));

  // With the model unchanged since the last render, nothing at all is sent.
  EXPECT_EQ(renderer.Render(screen), "");  // nothing changed: nothing sent

  screen.CursorDown();  // only the cursor moves
  std::string out = renderer.Render(screen);
  terminal.Apply(out);
  // When only the cursor moved, no cell is drawn again, yet the terminal's cursor must follow the
  // model.
  EXPECT_TRUE(terminal.written().empty());
  ExpectShows(terminal, screen);

  // Byte 11 sends the cursor home. Four moves down and nine right then reach cell (4, 9), which is
  // row 5, column 10 counting from 1.
  screen.Put(11);  // home
  for (int r = 0; r < 4; ++r) screen.CursorDown();
  for (int c = 0; c < 9; ++c) screen.CursorRight();
  screen.SetColours(12, 0);
  screen.Put("!");  // row 5, column 10
  out = renderer.Render(screen);
  // The one changed cell is reached with a direct move and drawn; the screen is not cleared.
  EXPECT_NE(out.find("\x1b[5;10H\x1b[0;91;40m!"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  terminal.Apply(out);
  EXPECT_EQ(terminal.written(), (std::set<std::pair<int, int>>{{4, 9}}));
  ExpectShows(terminal, screen);
}

TEST(TerminalRendererTest, RandomEditsKeepTheTerminalEqualToTheModel) {
  // A fixed seed keeps the random edits the same on every run.
  std::mt19937 random(20240611);
  Screen screen;
  TerminalRenderer renderer;
  FakeTerminal terminal;
  for (int round = 0; round < 60; ++round) {
    const int edits = static_cast<int>(random() % 40);
    for (int e = 0; e < edits; ++e) {
      switch (random() % 8) {
        case 0:
          screen.SetColours(static_cast<int>(random() % 32), static_cast<int>(random() % 8));
          break;
        case 1:
          screen.LineEnd();
          break;
        case 2:
          screen.CursorLeft();
          break;
        case 3:
          screen.CursorUp();
          break;
        default:
          screen.ShowGlyph(static_cast<uint8_t>(random() % 256));
      }
    }
    // After Clear, and after Invalidate with a fresh terminal, the next render must still bring
    // the terminal back to the model.
    if (round == 30) screen.Clear();
    if (round == 45) {
      renderer.Invalidate();  // e.g. after the window changed size
      terminal = FakeTerminal{};
    }
    terminal.Apply(renderer.Render(screen));
    SCOPED_TRACE(round);
    ExpectShows(terminal, screen);
    // Stopping at the first failing round keeps later rounds from piling up failures that follow
    // from it.
    if (::testing::Test::HasFailure()) return;
  }
}

// The sequence resets SGR, turns wrapping on, moves to the row below the last one that shows
// anything, and shows the cursor. Three lines of text lead to row 4. A blank on blue at row index
// 9 (row 10 counting from 1) shows, so the move goes to row 11.
TEST(TerminalRendererTest, LeaveSequenceGoesBelowTheLastRowShowingAnything) {
  const struct {
    int rows_with_text;  // lines of text written from the top
    int coloured_blank;  // a row holding only a blank on blue, or -1
    const char* move;
  } kCases[] = {
      {0, -1, "\x1b[1;1H"},
      {3, -1, "\x1b[4;1H"},
      {3, 9, "\x1b[11;1H"},    // a coloured blank shows
      {30, -1, "\x1b[24;1H"},  // scrolled: the text fills the 23 rows above the cursor
  };
  for (const auto& c : kCases) {
    Screen screen;
    for (int r = 0; r < c.rows_with_text; ++r) {
      screen.Put("text");
      screen.LineEnd();
    }
    if (c.coloured_blank >= 0) {
      while (screen.row() < c.coloured_blank) screen.CursorDown();
      screen.SetColours(7, 1);
      screen.Put(" ");
      screen.SetColours(7, 0);
    }
    TerminalRenderer renderer;
    renderer.Render(screen);
    EXPECT_EQ(renderer.LeaveSequence(), std::string("\x1b[0m\x1b[?7h") + c.move + "\x1b[?25h")
        << c.rows_with_text << " rows";
  }
}

}  // namespace
}  // namespace kestrel

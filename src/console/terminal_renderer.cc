#include "console/terminal_renderer.h"

#include "console/cp437.h"

namespace kestrel {
namespace {

// DOS colour number (0..7) to ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Cursor to the 0-based row and column.
void AppendMoveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
}

// All attributes of the cell at once, starting from a reset so that blink
// is switched off where it is not wanted.
void AppendColours(std::string& out, const Screen::Cell& cell) {
  out += "\x1b[0;";
  if (cell.blink) out += "5;";
  const int fg = cell.foreground & 15;
  AppendNumber(out, (fg < 8 ? 30 : 90) + kAnsiColour[fg & 7]);
  out += ';';
  AppendNumber(out, 40 + kAnsiColour[cell.background & 7]);
  out += 'm';
}

bool SameColours(const Screen::Cell& a, const Screen::Cell& b) {
  return a.foreground == b.foreground && a.blink == b.blink && a.background == b.background;
}

// A cell that shows something on a black screen.
bool Shows(const Screen::Cell& cell) {
  const bool blank = cell.byte == ' ' || cell.byte == 0 || cell.byte == 255;
  return !blank || cell.background != 0;
}

}  // namespace

std::string TerminalRenderer::Render(const Screen& screen) {
  const bool full = !drawn_;
  std::string rows;
  bool have_colours = false;
  Screen::Cell colours;
  for (int r = 0; r < Screen::kHeight; ++r) {
    int first = 0;
    int last = Screen::kWidth - 1;
    if (!full) {
      while (first < Screen::kWidth && screen.At(r, first) == cells_[r][first]) ++first;
      if (first == Screen::kWidth) continue;
      while (screen.At(r, last) == cells_[r][last]) --last;
    }
    AppendMoveTo(rows, r, first);
    for (int c = first; c <= last; ++c) {
      const Screen::Cell& cell = screen.At(r, c);
      if (!have_colours || !SameColours(cell, colours)) {
        AppendColours(rows, cell);
        colours = cell;
        have_colours = true;
      }
      rows += Cp437Glyph(cell.byte);
      cells_[r][c] = cell;
    }
  }
  if (!full && rows.empty() && screen.row() == cursor_row_ && screen.column() == cursor_column_) {
    return {};
  }
  drawn_ = true;
  cursor_row_ = screen.row();
  cursor_column_ = screen.column();

  std::string out = "\x1b[?25l\x1b[?7l";  // cursor hidden, no wrapping while drawing
  if (full) out += "\x1b[0m\x1b[H\x1b[2J";
  out += rows;
  out += "\x1b[0m";
  AppendMoveTo(out, cursor_row_, cursor_column_);
  out += "\x1b[?7h\x1b[?25h";
  return out;
}

std::string TerminalRenderer::LeaveSequence() const {
  std::string out = "\x1b[0m\x1b[?7h";
  int last_shown = -1;
  for (int r = 0; r < Screen::kHeight && drawn_; ++r) {
    for (const Screen::Cell& cell : cells_[r]) {
      if (Shows(cell)) {
        last_shown = r;
        break;
      }
    }
  }
  if (last_shown + 1 < Screen::kHeight) {
    AppendMoveTo(out, last_shown + 1, 0);
  } else {
    // The bottom row shows something: a new line below it scrolls the screen.
    AppendMoveTo(out, Screen::kHeight - 1, 0);
    out += "\r\n";
  }
  out += "\x1b[?25h";
  return out;
}

}  // namespace kestrel

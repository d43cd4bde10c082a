/*
 * Keeps the screen model's cells, cursor and colours up to date as bytes are printed, and tells
 * the observer of each glyph, line break, clear and bell. Put sends control bytes to cursor moves,
 * line ends and clears; every other byte goes through ShowGlyph, which wraps through LineEnd at
 * column 80. Scrolling moves only the top 24 rows.
 */
#include "console/screen.h"

#include "failure/failure.h"
#include "failure/program_location.h"

namespace kestrel {

// The member initialisers have already set the colours, so the first clear fills blanks in
// foreground 7 on background 0.
Screen::Screen() { Clear(); }

void Screen::SetColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    Fail(error::kInvalidValue, location::kSetColours);
  }
  // Foreground 16..31 keeps its low colour and sets blink, so 21 becomes colour 5 blinking;
  // background 8..15 drops its high bit, so 12 becomes 4.
  foreground_ = static_cast<uint8_t>(foreground % 16);
  blink_ = foreground >= 16;
  background_ = static_cast<uint8_t>(background % 8);
}

void Screen::Clear() {
  const Cell blank{' ', foreground_, blink_, background_};
  for (auto& row : cells_) row.fill(blank);
  row_ = 0;
  column_ = 0;
  if (observer_ != nullptr) observer_->OnClear();
}

void Screen::ScrollUp() {
  for (int r = 0; r + 1 < kScrollRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kScrollRows - 1].fill(Cell{' ', foreground_, blink_, background_});
}

void Screen::LineEnd() {
  column_ = 0;
  if (row_ >= kScrollRows - 1) {
    // Output scrolls within the top 24 rows; the 25th is only ever blanked
    // by a clear.
    ScrollUp();
    row_ = kScrollRows - 1;
  } else {
    ++row_;
  }
  if (observer_ != nullptr) observer_->OnLineBreak();
}

void Screen::ShowGlyph(uint8_t byte) {
  cells_[row_][column_] = Cell{byte, foreground_, blink_, background_};
  if (observer_ != nullptr) observer_->OnGlyph(byte);
  // The wrap comes straight after the 80th glyph, so the cursor never rests at column 80.
  if (++column_ == kWidth) LineEnd();
}

void Screen::Bell() {
  if (observer_ != nullptr) observer_->OnBell();
}

void Screen::CursorLeft() {
  if (column_ > 0) {
    --column_;
  } else if (row_ > 0) {
    --row_;
    // At row 0, column 0 the cursor stays where it is.
    column_ = kWidth - 1;
  }
}

void Screen::CursorRight() {
  if (++column_ == kWidth) LineEnd();
}

void Screen::CursorUp() {
  if (row_ > 0) --row_;
}

void Screen::CursorDown() {
  // Stops at row 23, so cursor moves never reach the 25th row.
  if (row_ < kScrollRows - 1) ++row_;
}

void Screen::Put(uint8_t byte) {
  switch (byte) {
    case 7:
      Bell();
      break;
    case 9:
      // At least one space is always written: from column 8 the tab goes on to 16, from column 3
      // it writes 5 spaces, and at column 79 one space wraps to column 0 and stops.
      do {
        ShowGlyph(' ');
      } while (column_ % 8 != 0);
      break;
    case 10:
    case 13:
      LineEnd();
      break;
    case 11:
      // Home, like the cursor moves, tells the observer nothing, so the transcript shows nothing
      // for it.
      row_ = 0;
      column_ = 0;
      break;
    case 12:
      Clear();
      break;
    case 28:
      CursorRight();
      break;
    case 29:
      CursorLeft();
      break;
    case 30:
      CursorUp();
      break;
    case 31:
      CursorDown();
      break;
    default:
      ShowGlyph(byte);
  }
}

void Screen::Put(std::string_view bytes) {
  for (char c : bytes) Put(static_cast<uint8_t>(c));
}

std::string Screen::RowText(int row) const {
  std::string text(kWidth, ' ');
  // Only the stored bytes are copied, without colours and without turning them into glyphs.
  for (int c = 0; c < kWidth; ++c) text[c] = static_cast<char>(cells_[row][c].byte);
  return text;
}

}  // namespace kestrel

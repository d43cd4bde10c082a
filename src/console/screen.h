// The 80 x 25 text screen as a model of cells, cursor and colours. Everything
// the program shows goes through this model; a presenter draws it on a real
// terminal, or an observer writes a plain transcript of it.
#ifndef KESTREL_CONSOLE_SCREEN_H_
#define KESTREL_CONSOLE_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// Receives what the screen shows, in order. Used for the plain transcript and
// for the bell; the terminal presenter draws from the cells instead.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void OnGlyph(uint8_t byte) = 0;  // a byte shown as its glyph
  virtual void OnLineBreak() = 0;          // a line end or a wrap at column 80
  virtual void OnClear() = 0;              // the whole screen cleared
  virtual void OnBell() = 0;
};

class Screen {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 25;
  static constexpr int kScrollRows = 24;  // output scrolls within the top 24 rows

  struct Cell {
    uint8_t byte = ' ';
    uint8_t foreground = 7;  // 0..15
    bool blink = false;
    uint8_t background = 0;  // 0..7
    bool operator==(const Cell&) const = default;
  };

  Screen();

  void SetObserver(ScreenObserver* observer) { observer_ = observer; }

  // Foreground 0..31 (16..31 blink), background 0..15 (taken mod 8); anything
  // else fails with code 5.
  void SetColours(int foreground, int background);
  // Fills all 25 rows with blanks in the current colours; cursor to 0, 0.
  void Clear();
  // Moves to column 0 of the next row, scrolling the top 24 rows when needed.
  void LineEnd();
  // Shows the byte's glyph at the cursor and advances; at column 80 the cursor
  // moves at once to the start of the next row.
  void ShowGlyph(uint8_t byte);
  // One byte of printed text: the control bytes 7, 9, 10, 11, 12, 13, 28-31
  // act, every other byte is shown as its glyph.
  void Put(uint8_t byte);
  void Put(std::string_view bytes);
  void Bell();

  void CursorLeft();  // from column 0 to column 79 of the row above
  void CursorRight();
  void CursorUp();
  void CursorDown();

  int row() const { return row_; }
  int column() const { return column_; }
  const Cell& At(int row, int column) const { return cells_[row][column]; }
  // The 80 bytes of a row, as stored in the cells.
  std::string RowText(int row) const;
  int foreground() const { return foreground_; }
  bool blink() const { return blink_; }
  int background() const { return background_; }

 private:
  void ScrollUp();

  std::array<std::array<Cell, kWidth>, kHeight> cells_{};
  int row_ = 0;
  int column_ = 0;
  uint8_t foreground_ = 7;
  bool blink_ = false;
  uint8_t background_ = 0;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_SCREEN_H_

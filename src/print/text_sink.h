// src/print: the print rules that fix the exact spacing of the screen and of
// the catalogue: items on a text sink with its column, 14-column zones, TAB,
// line ends, and the one text form of a number.
//
// Item output on a text sink (the screen or a text file) with the column rules
// that fix the exact spacing of everything the program shows and writes.
#ifndef KESTREL_PRINT_TEXT_SINK_H_
#define KESTREL_PRINT_TEXT_SINK_H_

#include <cstdint>
#include <string_view>

namespace kestrel {

inline constexpr int kScreenWidth = 80;
inline constexpr int kZoneWidth = 14;

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual bool IsScreen() const = 0;
  virtual int Column() const = 0;
  // Called as an item starts, before anything is written.
  virtual void BeginItem() {}
  // Writes the bytes of an item (or blanks of a separator) at the column.
  virtual void Write(std::string_view bytes) = 0;
  virtual void LineEnd() = 0;
};

void PrintText(TextSink& sink, std::string_view text);
void PrintNumber(TextSink& sink, int64_t value);
void AdvanceZone(TextSink& sink);
void TabTo(TextSink& sink, int position);
void EndLine(TextSink& sink);

}  // namespace kestrel

#endif  // KESTREL_PRINT_TEXT_SINK_H_

/*
 * Lays out print items on a TextSink by its column. PrintText moves to the next row an item that
 * would run past the 80-column screen. PrintNumber adds a trailing blank to the number's text.
 * AdvanceZone moves to the next 14-column zone, and TabTo moves to a 1-based position. Only screen
 * sinks wrap.
 */
#include "print/text_sink.h"

#include <string>

#include "print/number_text.h"

namespace kestrel {

void PrintText(TextSink& sink, std::string_view text) {
  sink.BeginItem();
  if (sink.IsScreen() && sink.Column() + static_cast<int>(text.size()) > kScreenWidth) {
    // An item that does not fit the rest of the row starts on the next one.
    sink.LineEnd();
  }
  sink.Write(text);
}

void PrintNumber(TextSink& sink, int64_t value) {
  std::string text = NumberText(value);
  text.push_back(' ');
  PrintText(sink, text);
}

void AdvanceZone(TextSink& sink) {
  const int column = sink.Column();
  // Column 20 gives 28, and column 28 gives 42: a column already on a zone edge still moves a full
  // zone.
  const int next_zone = column + (kZoneWidth - column % kZoneWidth);
  // On a screen, from column 60 the next zone is 70, which leaves less than a zone before 80, so
  // the line ends instead.
  if (sink.IsScreen() && next_zone + kZoneWidth >= kScreenWidth) {
    sink.LineEnd();
    return;
  }
  sink.Write(std::string(next_zone - column, ' '));
}

void TabTo(TextSink& sink, int position) {
  int target = position - 1;
  // Positions outside 1 to 256 go to column 0. On a screen, position 90 becomes column 89 % 80 =
  // 9, and a target left of the cursor starts a new line first.
  if (position < 1 || position > 256) target = 0;
  if (sink.IsScreen()) target %= kScreenWidth;
  if (sink.Column() > target) sink.LineEnd();
  const int column = sink.Column();
  if (target > column) sink.Write(std::string(target - column, ' '));
}

void EndLine(TextSink& sink) { sink.LineEnd(); }

}  // namespace kestrel

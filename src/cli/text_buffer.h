// A text sink held in memory: the catalogue of a conversion before its folder
// is written, or of a catalogue run before it goes to standard output. Items
// are appended unchanged and lines have no width, as in a text file; lines
// end with the ending given.
#ifndef KESTREL_CLI_TEXT_BUFFER_H_
#define KESTREL_CLI_TEXT_BUFFER_H_

#include <string>
#include <string_view>

#include "print/text_sink.h"

namespace kestrel {

class TextBuffer : public TextSink {
 public:
  // "\r\n" for "catalog.txt", as the interactive program writes it; "\n" for
  // standard output.
  explicit TextBuffer(std::string_view line_end) : line_end_(line_end) {}

  bool IsScreen() const override { return false; }
  int Column() const override { return column_; }
  void Write(std::string_view bytes) override;
  void LineEnd() override;

  const std::string& text() const { return text_; }
  std::string TakeText() { return std::move(text_); }

 private:
  std::string_view line_end_;
  std::string text_;
  int column_ = 0;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_TEXT_BUFFER_H_

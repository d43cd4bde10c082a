// A text output file: the catalogue. Items are appended unchanged, lines end
// with CR LF, and lines have no width.
#ifndef KESTREL_PLATFORM_TEXT_FILE_H_
#define KESTREL_PLATFORM_TEXT_FILE_H_

#include "platform/byte_file.h"
#include "print/text_sink.h"

namespace kestrel {

class TextFile : public TextSink {
 public:
  TextFile() = default;
  explicit TextFile(ByteFile file) : file_(std::move(file)) {}

  bool IsScreen() const override { return false; }
  int Column() const override { return column_; }
  void Write(std::string_view bytes) override;
  void LineEnd() override;
  void Close() { file_.Close(); }

 private:
  ByteFile file_;
  int column_ = 0;
};

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_TEXT_FILE_H_

/*
 * Appends text in memory and keeps the column as the count of bytes written since the last line
 * end.
 */
#include "cli/text_buffer.h"

namespace kestrel {

void TextBuffer::Write(std::string_view bytes) {
  text_.append(bytes);
  column_ += static_cast<int>(bytes.size());
}

void TextBuffer::LineEnd() {
  text_.append(line_end_);
  column_ = 0;
}

}  // namespace kestrel

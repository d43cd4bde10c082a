/*
 * Counts every byte written as the column; each line end writes CR LF and resets it.
 */
#include "platform/text_file.h"

namespace kestrel {

void TextFile::Write(std::string_view bytes) {
  file_.WriteBytes(bytes);
  column_ += static_cast<int>(bytes.size());
}

void TextFile::LineEnd() {
  file_.WriteBytes("\r\n");
  column_ = 0;
}

}  // namespace kestrel

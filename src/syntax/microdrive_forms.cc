#include "syntax/microdrive_forms.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bytes/little_endian.h"
#include "syntax/basic_tokens.h"
#include "syntax/stored_lines.h"
#include "tape/file_header.h"

namespace kestrel {
namespace {

// "*", the channel "m" or "M" in quotes, and the first separator: the part of
// a form that stands directly after the keyword, one byte after another.
constexpr size_t kChannelPartSize = 5;

constexpr uint8_t kStar = '*';
constexpr uint8_t kStatementEnd = ':';
constexpr uint8_t kOpenBracket = '(';
constexpr uint8_t kCloseBracket = ')';
constexpr char kBlank = ' ';

uint8_t ByteAt(const std::string& file, size_t at) { return static_cast<uint8_t>(file[at]); }

bool TakesMicrodriveForm(uint8_t byte) {
  return byte == token::kLoad || byte == token::kSave || byte == token::kMerge ||
         byte == token::kVerify;
}

bool IsSeparator(uint8_t byte) { return byte == ';' || byte == ','; }

bool IsMicrodriveChannel(uint8_t byte) { return byte == 'm' || byte == 'M'; }

// When the bytes from `star` on, up to the line's end mark, continue a
// keyword into a microdrive form, the position after the form's last
// separator. The drive number between the separators is any expression: it
// ends at the first ";" or "," outside strings, stored numbers and brackets.
// A ":" ends the statement, and the end mark or `extent` the line's text;
// either one before that separator leaves no form.
std::optional<size_t> MicrodriveFormEnd(const std::string& file, size_t star, size_t extent) {
  if (extent - star < kChannelPartSize || ByteAt(file, star) != kStar ||
      ByteAt(file, star + 1) != stored::kQuote || !IsMicrodriveChannel(ByteAt(file, star + 2)) ||
      ByteAt(file, star + 3) != stored::kQuote || !IsSeparator(ByteAt(file, star + 4))) {
    return std::nullopt;
  }
  int depth = 0;  // of brackets; a ")" with no "(" open leaves it at 0
  for (size_t at = star + kChannelPartSize; at < extent; at = ElementEnd(file, at, extent)) {
    const uint8_t byte = ByteAt(file, at);
    if (byte == stored::kLineEnd || byte == kStatementEnd) return std::nullopt;
    if (depth == 0 && IsSeparator(byte)) return at + 1;
    if (byte == kOpenBracket) ++depth;
    if (byte == kCloseBracket && depth > 0) --depth;
  }
  return std::nullopt;
}

// Rewrites the forms in the text of one line, the bytes from `text` up to
// its end mark (the first 0x0D outside strings and stored numbers) or to
// `extent`; returns how many it rewrote.
int RewriteLine(std::string& file, size_t text, size_t extent) {
  int changes = 0;
  size_t at = text;
  while (at < extent && ByteAt(file, at) != stored::kLineEnd) {
    if (TakesMicrodriveForm(ByteAt(file, at))) {
      if (const std::optional<size_t> form_end = MicrodriveFormEnd(file, at + 1, extent)) {
        // From "*" through the last separator: the keyword then reads as its
        // tape form, and the line keeps its length.
        file.replace(at + 1, *form_end - at - 1, *form_end - at - 1, kBlank);
        ++changes;
        at = *form_end;
        continue;
      }
    }
    at = ElementEnd(file, at, extent);
  }
  return changes;
}

}  // namespace

int RewriteMicrodriveForms(std::string& file) {
  if (file.size() < file_header::kSize) return 0;
  const size_t program_end =
      std::min(file.size(), file_header::kSize + static_cast<size_t>(little_endian::ReadWord(
                                                     file, file_header::kProgramLength)));
  int changes = 0;
  const std::string_view program =
      std::string_view(file).substr(file_header::kSize, program_end - file_header::kSize);
  for (const StoredLine& line : StoredLines(program)) {
    changes += RewriteLine(file, file_header::kSize + line.text, file_header::kSize + line.end);
  }
  return changes;
}

}  // namespace kestrel

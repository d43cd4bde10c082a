/*
 * Rewrites chosen keywords of a stored BASIC program into drive-one forms with a new quoted name,
 * copying the program line by line. Each line holding a rewrite gets a new text and a length field
 * adjusted by its growth. All other bytes, and the variables after the program, are copied
 * unchanged, and the new program length is returned with them.
 */
#include "syntax/microdrive_loads.h"

#include <algorithm>
#include <cstdint>

#include "bytes/little_endian.h"
#include "syntax/basic_tokens.h"
#include "syntax/stored_lines.h"

namespace kestrel {
namespace {

constexpr size_t kMaxLineLength = 65535;

// A name as a string in a line: in quotes, a quote inside written twice.
std::string Quoted(std::string_view name) {
  std::string quoted = "\"";
  for (const char byte : name) {
    quoted.push_back(byte);
    if (static_cast<uint8_t>(byte) == stored::kQuote) quoted.push_back(byte);
  }
  return quoted + "\"";
}

}  // namespace

MicrodriveLoads RewriteTapeLoads(std::string_view data, int program_length,
                                 const std::vector<LoadRewrite>& rewrites) {
  MicrodriveLoads result;
  const std::string_view program =
      data.substr(0, std::min(data.size(), static_cast<size_t>(program_length)));
  // Sorting puts each line's rewrites in left-to-right order, so `from` only moves forward; the
  // rewrites in one line must not overlap.
  std::vector<LoadRewrite> sorted = rewrites;
  std::sort(sorted.begin(), sorted.end(),
            [](const LoadRewrite& a, const LoadRewrite& b) { return a.keyword_at < b.keyword_at; });
  size_t copied = 0;  // the program's bytes copied so far
  for (const StoredLine& line : StoredLines(program)) {
    std::vector<const LoadRewrite*> in_line;
    for (const LoadRewrite& rewrite : sorted) {
      if (rewrite.keyword_at >= line.text && rewrite.keyword_at < line.end) {
        in_line.push_back(&rewrite);
      }
    }
    if (in_line.empty()) continue;
    std::string text;
    size_t from = line.text;
    for (const LoadRewrite* rewrite : in_line) {
      text.append(program.substr(from, rewrite->keyword_at + 1 - from));
      text.append(kDriveOneForm);
      text.append(
          program.substr(rewrite->keyword_at + 1, rewrite->name_at - rewrite->keyword_at - 1));
      text.append(Quoted(rewrite->name));
      from = rewrite->name_end;
    }
    text.append(program.substr(from, line.end - from));
    // The stored length plus the text's growth, so whatever the old field counted beyond the text
    // stays counted.
    const int64_t length = little_endian::ReadWord(program, line.start + kLineLengthOffset) +
                           static_cast<int64_t>(text.size()) -
                           static_cast<int64_t>(line.end - line.text);
    // A line whose length would not fit the 16-bit field is kept as it was, and its rewrites are
    // reported in too_long.
    if (length > static_cast<int64_t>(kMaxLineLength)) {
      for (const LoadRewrite* rewrite : in_line) result.too_long.push_back(rewrite->keyword_at);
      continue;
    }
    // The span copied here ends with the line's length field, the two bytes just before its text,
    // which PutWord then overwrites.
    result.data.append(program.substr(copied, line.text - copied));
    little_endian::PutWord(result.data, result.data.size() - 2, length);
    result.data.append(text);
    copied = line.end;
    result.rewritten += static_cast<int>(in_line.size());
  }
  result.data.append(program.substr(copied));
  result.program_length = static_cast<int>(result.data.size());
  result.data.append(data.substr(program.size()));
  return result;
}

}  // namespace kestrel

/*
 * Trims trailing blanks, escapes the bytes through ShownBytes, then backslashes each quote and
 * wraps the result in quotes.
 */
#include "words/quoted_name.h"

#include "words/shown_bytes.h"
#include "words/trimmed_name.h"

namespace kestrel {

std::string QuotedName(std::string_view name) {
  std::string quoted = "\"";
  for (const char byte : ShownBytes(TrimmedName(name))) {
    // ShownBytes has already doubled backslashes, so only quotes are escaped here.
    if (byte == '"') quoted.push_back('\\');
    quoted.push_back(byte);
  }
  return quoted + "\"";
}

}  // namespace kestrel

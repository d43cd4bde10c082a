// A libFuzzer target over the listing of a program: the input is taken as a
// program's lines (and again as a saved program file, its 9-byte header
// first).
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when the listing:
//   - holds a byte outside printable ASCII but the line feeds that end its
//     lines, or a last line with no line feed;
//   - holds an escape \{n} that is not a decimal 0 to 255 without leading
//     zeros, or a backslash that starts no escape zmakebas knows;
//   - has a line zmakebas cannot read: longer than 2029 characters, or,
//     outside "#" lines, not a line number from 0 to 9999 above the one
//     before, a blank and the text, or ending in a backslash;
//   - counts other lines than it has outside "#" lines, or has a note that
//     is not one of its "#" lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "syntax/basic_listing.h"

namespace kestrel {
namespace {

constexpr size_t kMaxTextLine = 2029;

[[noreturn]] void Finding(const char* what, std::string_view line) {
  std::fprintf(stderr, "listing_fuzz: %s: %.*s\n", what, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

void Check(bool holds, const char* what, std::string_view line) {
  if (!holds) Finding(what, line);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the escapes of one line; every character is printable ASCII.
void CheckEscapes(std::string_view line) {
  for (size_t at = 0; at < line.size(); ++at) {
    const auto c = static_cast<unsigned char>(line[at]);
    Check(c >= 0x20 && c < 0x7F, "a character outside printable ASCII", line);
    if (c != '\\') continue;
    Check(at + 1 < line.size(), "a backslash at the line's end", line);
    const char kind = line[++at];
    if (kind == '{') {
      const size_t close = line.find('}', at);
      Check(close != std::string_view::npos, "an escape \\{ with no }", line);
      const std::string_view digits = line.substr(at + 1, close - at - 1);
      Check(!digits.empty() && digits.size() <= 3 && (digits.size() == 1 || digits[0] != '0'),
            "an escape that is not a decimal number", line);
      int value = 0;
      for (const char digit : digits) {
        Check(IsDigit(digit), "an escape that is not a decimal number", line);
        value = value * 10 + (digit - '0');
      }
      Check(value <= 255, "an escape over 255", line);
      at = close;
    } else if (kind == ' ' || kind == '\'' || kind == '.' || kind == ':') {
      Check(at + 1 < line.size(), "a block graphic with half its drawing", line);
      const char right = line[++at];
      Check(right == ' ' || right == '\'' || right == '.' || right == ':',
            "a block graphic with half its drawing", line);
    } else {
      Check(kind == '\\' || kind == '*' || (kind >= 'a' && kind <= 'u'),
            "a backslash that starts no escape", line);
    }
  }
}

void CheckListing(const BasicListing& listing) {
  const std::string& text = listing.text;
  Check(text.empty() || text.back() == '\n', "a last line with no line feed", text);
  int lines = 0;
  int last_number = -1;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    const std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    Check(line.size() <= kMaxTextLine, "a line longer than zmakebas reads", line);
    CheckEscapes(line);
    if (line.starts_with("#")) continue;
    size_t digits = 0;
    int number = 0;
    while (digits < line.size() && IsDigit(line[digits]) && digits < 5) {
      number = number * 10 + (line[digits++] - '0');
    }
    Check(digits > 0 && digits < line.size() && line[digits] == ' ', "no line number", line);
    Check(number <= 9999 && number > last_number, "a line number zmakebas refuses", line);
    Check(line.back() != '\\', "a line zmakebas joins to the next", line);
    last_number = number;
    ++lines;
  }
  Check(lines == listing.lines, "a count of lines other than the listing's", text);
  for (const ListingNote& note : listing.notes) {
    Check(text.find("# " + note.words + "\n") != std::string::npos,
          "a note that is not one of the listing's lines", note.words);
  }
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestrel::CheckListing(kestrel::ListBasicProgram(bytes));
  kestrel::CheckListing(kestrel::ListProgramFile(bytes));
  return 0;
}

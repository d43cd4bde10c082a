// The lines of a stored BASIC program and the elements of their text: what
// every reading and rewriting of a program walks. A stored line is its
// number (2 bytes, high byte first), the length of its text (2 bytes, low
// byte first), and the text, ending with 0x0D; a string runs from quote to
// quote, and a number written in the text is followed by 0x0E and its
// 5-byte stored form.
#ifndef KESTREL_SYNTAX_STORED_LINES_H_
#define KESTREL_SYNTAX_STORED_LINES_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrel {

inline constexpr size_t kLineFieldsSize = 4;  // the number and the length
inline constexpr size_t kLineLengthOffset = 2;

struct StoredLine {
  int number = 0;
  size_t start = 0;  // where its number is
  size_t text = 0;   // where its text is: start + 4
  size_t end = 0;    // where its length says it ends, at most where the program does
};

// The lines of `program` (the program's bytes alone, no variables), in the
// order stored. A line whose length runs past the program ends there and is
// the last; so is one whose number and length do not fit in what is left.
std::vector<StoredLine> StoredLines(std::string_view program);

// Where the element of a line's text that starts at `at` ends: a string runs
// through its closing quote (to `extent` when it has none), a stored number
// through the five bytes after its marker (at most to `extent`), and any
// other byte is an element of its own. Strings and stored numbers are passed
// over whole, so nothing inside them is taken for a keyword or a separator.
size_t ElementEnd(std::string_view bytes, size_t at, size_t extent);

// The value of the 5-byte stored form of a number at `at`, or none when
// fewer than 5 bytes are there. The short form (first byte 0) holds a whole
// number from -65535 to 65535, the floating form any other.
std::optional<double> StoredNumberValue(std::string_view bytes, size_t at);

}  // namespace kestrel

#endif  // KESTREL_SYNTAX_STORED_LINES_H_

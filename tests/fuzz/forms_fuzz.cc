// A libFuzzer target over the rewriting of microdrive forms in a program
// file: the input is the file as extracted, its 9-byte file header first.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when the rewriting, read against the program's structure:
//   - changes the file's length, or puts in any byte but a blank;
//   - changes the file header, the variables after the program's length, a
//     line's number or length, or any byte from a line's end mark (its first
//     0x0D outside strings and stored numbers) to the line's end;
//   - blanks anything but forms: each a "*" right after a LOAD, SAVE, MERGE
//     or VERIFY token standing in the line (not inside a string or a stored
//     number), then "m" or "M" in quotes and ";" or ",", and blanks through
//     a later ";" or "," before the end mark, leaving no byte of that span
//     unblanked;
//   - reports another number of forms than it blanked;
//   - leaves a form of the plainest kind (a drive number of digits, with or
//     without its stored form) that stands in a line outside other forms;
//   - finds anything to rewrite in its own result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "syntax/basic_tokens.h"
#include "syntax/microdrive_forms.h"

namespace kestrel {
namespace {

constexpr size_t kFileHeaderSize = 9;

[[noreturn]] void Finding(const char* what, size_t at) {
  std::fprintf(stderr, "forms_fuzz: %s (byte %zu)\n", what, at);
  std::abort();
}

void Check(bool holds, const char* what, size_t at) {
  if (!holds) Finding(what, at);
}

uint8_t At(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

size_t WordAt(const std::string& bytes, size_t at) {
  return size_t{At(bytes, at)} | size_t{At(bytes, at + 1)} << 8;
}

bool IsFormKeyword(uint8_t byte) {
  return byte == token::kLoad || byte == token::kSave || byte == token::kMerge ||
         byte == token::kVerify;
}

bool IsSeparator(uint8_t byte) { return byte == ';' || byte == ','; }

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The bytes of one line's text that stand in the line: the starts of its
// elements up to the end mark (a string through its closing quote, a stored
// number through its five bytes, any other byte alone). Returns the end
// mark's position, or `extent` when the text has none.
size_t MarkElementStarts(const std::string& file, size_t text, size_t extent,
                         std::vector<bool>& starts) {
  size_t at = text;
  while (at < extent) {
    const uint8_t byte = At(file, at);
    if (byte == stored::kLineEnd) return at;
    starts[at] = true;
    if (byte == stored::kQuote) {
      ++at;
      while (at < extent && At(file, at) != stored::kQuote) ++at;
      if (at < extent) ++at;
    } else if (byte == stored::kNumberMarker) {
      at = std::min(at + 1 + stored::kStoredNumberSize, extent);
    } else {
      ++at;
    }
  }
  return extent;
}

// True when the keyword at `keyword` is followed by the plainest form:
// *"m"; digits, their stored number if any, and a separator, all before `end`.
bool PlainFormFollows(const std::string& file, size_t keyword, size_t end) {
  size_t at = keyword + 1;
  if (end - at < 6 || At(file, at) != '*' || At(file, at + 1) != '"' ||
      (At(file, at + 2) != 'm' && At(file, at + 2) != 'M') || At(file, at + 3) != '"' ||
      !IsSeparator(At(file, at + 4)) || !IsDigit(At(file, at + 5))) {
    return false;
  }
  at += 5;
  while (at < end && IsDigit(At(file, at))) ++at;
  if (at < end && At(file, at) == stored::kNumberMarker) at += 1 + stored::kStoredNumberSize;
  return at < end && IsSeparator(At(file, at));
}

// Checks the forms blanked in one line's text [text, end), end being its end
// mark or extent; returns how many there are.
int CheckLine(const std::string& before, const std::string& after, size_t text, size_t end,
              const std::vector<bool>& starts) {
  int forms = 0;
  size_t span_end = text;  // just past the last form's span
  size_t at = text;
  while (at < end) {
    if (after[at] == before[at]) {
      // A plain form after a keyword standing outside every span must have
      // been rewritten: its "*" blanked.
      if (at >= span_end && starts[at] && IsFormKeyword(At(before, at)) &&
          PlainFormFollows(before, at, end)) {
        Check(after[at + 1] != before[at + 1], "a plain microdrive form was left as it was", at);
      }
      ++at;
      continue;
    }
    // A changed byte starts a form: "*" after a keyword standing in the line.
    Check(at > text && starts[at - 1] && IsFormKeyword(At(before, at - 1)) && at - 1 >= span_end,
          "a byte blanked outside a microdrive form", at);
    Check(end - at >= 6 && At(before, at) == '*' && At(before, at + 1) == '"' &&
              (At(before, at + 2) == 'm' || At(before, at + 2) == 'M') &&
              At(before, at + 3) == '"' && IsSeparator(At(before, at + 4)),
          "blanked a form that does not start *\"m\"; or *\"m\",", at);
    // The span runs to the last change before the next keyword that starts
    // a form; every byte of it is blank and it ends at a separator.
    size_t last = at + 4;
    for (size_t i = at + 5; i < end; ++i) {
      if (after[i] == before[i]) continue;
      if (At(before, i) == '*' && after[i - 1] == before[i - 1] && starts[i - 1] &&
          IsFormKeyword(At(before, i - 1))) {
        break;
      }
      last = i;
    }
    Check(last > at + 4 && IsSeparator(At(before, last)),
          "a blanked span that does not end at its drive number's separator", last);
    for (size_t i = at; i <= last; ++i) Check(after[i] == ' ', "a form not wholly blanked", i);
    ++forms;
    span_end = last + 1;
    at = last + 1;
  }
  return forms;
}

void RunOnce(const uint8_t* data, size_t size) {
  const std::string before(reinterpret_cast<const char*>(data), size);
  std::string after = before;
  const int reported = RewriteMicrodriveForms(after);

  Check(after.size() == before.size(), "the file's length changed", after.size());
  for (size_t i = 0; i < size; ++i) {
    Check(after[i] == before[i] || after[i] == ' ', "a byte other than a blank put in", i);
  }
  if (size < kFileHeaderSize) {
    Check(reported == 0 && after == before, "a file shorter than its header was rewritten", 0);
    return;
  }

  for (size_t i = 0; i < kFileHeaderSize; ++i) {
    Check(after[i] == before[i], "the file header changed", i);
  }
  const size_t program_end = std::min(size, kFileHeaderSize + WordAt(before, 5));
  for (size_t i = program_end; i < size; ++i) {
    Check(after[i] == before[i], "the variables changed", i);
  }

  std::vector<bool> starts(size, false);
  int forms = 0;
  size_t line = kFileHeaderSize;
  for (; line + 4 <= program_end;) {
    for (size_t i = line; i < line + 4; ++i) {
      Check(after[i] == before[i], "a line's number or length changed", i);
    }
    const size_t text = line + 4;
    const size_t length = WordAt(before, line + 2);
    const size_t extent = std::min(text + length, program_end);
    const size_t end = MarkElementStarts(before, text, extent, starts);
    for (size_t i = end; i < extent; ++i) {
      Check(after[i] == before[i], "a byte from a line's end mark on changed", i);
    }
    forms += CheckLine(before, after, text, end, starts);
    line = text + length;
  }
  // A piece too short to hold a line's number and length is not rewritten.
  for (size_t i = line; i < program_end; ++i) {
    Check(after[i] == before[i], "bytes after the last whole line changed", i);
  }
  Check(forms == reported, "the number of forms reported is not the number blanked", 0);

  std::string again = after;
  Check(RewriteMicrodriveForms(again) == 0 && again == after,
        "the rewritten program still holds a form", 0);
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrel::RunOnce(data, size);
  return 0;
}

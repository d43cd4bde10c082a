/*
 * Scans a stored program statement by statement to gather its tape loads and the plain numbers
 * given to CLEAR, USR, PEEK and POKE. ReadLoaderFacts walks each line element by element with
 * ElementEnd and keeps track of whether the current byte begins a statement. At a statement's
 * start, a LOAD, MERGE or VERIFY goes to ReadLoad, which reads the quoted name and asks
 * WantedBySuffix what kind of file the rest of the statement wants. The count of open FOR loops
 * carries across lines, while the IF and SAVE flags start afresh on each line.
 */
#include "syntax/tape_loads.h"

#include <algorithm>

#include "syntax/basic_tokens.h"
#include "syntax/stored_lines.h"

namespace kestrel {
namespace {

constexpr uint8_t kStatementEnd = ':';
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kStar = '*';

uint8_t ByteAt(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

bool EndsStatement(uint8_t byte) { return byte == kStatementEnd || byte == stored::kLineEnd; }

size_t SkipBlanks(std::string_view bytes, size_t at, size_t extent) {
  while (at < extent && ByteAt(bytes, at) == kBlank) ++at;
  return at;
}

// The plain number right after a keyword at `at`: digits (and a point) then
// the number marker and its stored form. A bracket may open it.
std::optional<double> NumberAfter(std::string_view bytes, size_t at, size_t extent) {
  at = SkipBlanks(bytes, at, extent);
  // One opening bracket is allowed, so a form like POKE (23606) is still read.
  if (at < extent && ByteAt(bytes, at) == '(') at = SkipBlanks(bytes, at + 1, extent);
  const size_t digits = at;
  while (at < extent &&
         ((ByteAt(bytes, at) >= '0' && ByteAt(bytes, at) <= '9') || ByteAt(bytes, at) == '.')) {
    ++at;
  }
  // A number is accepted only when at least one digit or point is followed directly by the marker.
  // CLEAR 24999 gives the value held in its stored form, while CLEAR a or CLEAR 2*x gives none.
  if (at == digits || at >= extent || ByteAt(bytes, at) != stored::kNumberMarker) {
    return std::nullopt;
  }
  // All five stored bytes must lie inside the line, not merely inside the program.
  if (at + 1 + stored::kStoredNumberSize > extent) return std::nullopt;
  return StoredNumberValue(bytes, at + 1);
}

// The file a load statement wants, from the suffix after its name: the
// first CODE, SCREEN$, DATA or LINE in the statement from `at` on.
WantedFile WantedBySuffix(std::string_view bytes, size_t at, size_t extent) {
  // Strings and stored numbers are stepped over whole, so a byte inside them that equals a suffix
  // token is not taken for one.
  for (; at < extent && !EndsStatement(ByteAt(bytes, at)); at = ElementEnd(bytes, at, extent)) {
    switch (ByteAt(bytes, at)) {
      case token::kCode:
      case token::kScreenString:
        return WantedFile::kBytes;
      case token::kLine:
        return WantedFile::kProgram;
      case token::kData: {
        // Skips the blanks, the array's letter and the blanks after it, so DATA a$() finds the $
        // and gives a character array, while DATA a() gives a number array.
        size_t letter = SkipBlanks(bytes, at + 1, extent);
        if (letter < extent) letter = SkipBlanks(bytes, letter + 1, extent);
        return letter < extent && ByteAt(bytes, letter) == '$' ? WantedFile::kCharacterArray
                                                               : WantedFile::kNumberArray;
      }
      default:
        break;
    }
  }
  return WantedFile::kProgram;
}

// The load statement whose keyword is at `keyword`; none for a channel form
// ("*" after the keyword).
std::optional<TapeLoad> ReadLoad(std::string_view bytes, size_t keyword, size_t extent) {
  TapeLoad load;
  load.keyword = ByteAt(bytes, keyword);
  load.keyword_at = keyword;
  const size_t at = SkipBlanks(bytes, keyword + 1, extent);
  // A "*" after the keyword marks a channel form such as LOAD *"m";1;"x", which is no tape load.
  if (at < extent && ByteAt(bytes, at) == kStar) return std::nullopt;
  load.name_at = load.name_end = at;
  size_t after_name = at;
  // Without an opening quote the name is an expression: name stays empty and the suffix search
  // starts at the byte after the keyword.
  if (at < extent && ByteAt(bytes, at) == stored::kQuote) {
    // A quote inside a string is written twice.
    std::string name;
    size_t from = at + 1;
    for (;;) {
      const size_t close = bytes.substr(0, extent).find(static_cast<char>(stored::kQuote), from);
      // A string with no closing quote leaves name empty.
      if (close == std::string_view::npos) break;
      name.append(bytes.substr(from, close - from));
      // A doubled quote becomes one quote in the name, and the search goes on past both: "a""b"
      // gives the name a"b.
      if (close + 1 < extent && ByteAt(bytes, close + 1) == stored::kQuote) {
        name.push_back(static_cast<char>(stored::kQuote));
        from = close + 2;
        continue;
      }
      after_name = SkipBlanks(bytes, close + 1, extent);
      const uint8_t next = after_name < extent ? ByteAt(bytes, after_name) : stored::kLineEnd;
      // The quoted text counts as the whole name only when the statement ends or a suffix keyword
      // follows. In "a"+b$, name stays empty and name_end stays at the opening quote.
      if (EndsStatement(next) || next == token::kCode || next == token::kScreenString ||
          next == token::kData || next == token::kLine) {
        load.name = std::move(name);
        load.name_end = close + 1;
      }
      break;
    }
  }
  // When no name was taken, the suffix search starts at the opening quote and steps over the
  // string whole.
  load.wanted = WantedBySuffix(bytes, load.name ? after_name : at, extent);
  return load;
}

}  // namespace

LoaderFacts ReadLoaderFacts(std::string_view program) {
  LoaderFacts facts;
  int loops_open = 0;  // FOR statements not yet closed by a NEXT
  for (const StoredLine& line : StoredLines(program)) {
    bool after_if = false;
    bool saved = false;
    bool statement_start = true;
    for (size_t at = line.text; at < line.end;) {
      const uint8_t byte = ByteAt(program, at);
      if (byte == stored::kLineEnd) break;
      if (byte == kBlank) {
        ++at;
        continue;
      }
      const bool starts = statement_start;
      // A statement starts after ":" or THEN, so in IF x THEN LOAD "" the LOAD is still seen as a
      // load.
      statement_start = byte == kStatementEnd || byte == token::kThen;
      // Only a REM at a statement's start ends the reading of the line; a REM byte elsewhere is
      // passed over.
      if (byte == token::kRem && starts) break;
      // These are looked for anywhere in a statement, so a USR inside RANDOMIZE or PRINT still
      // counts.
      if (byte == token::kClear || byte == token::kUsr || byte == token::kPeek ||
          byte == token::kPoke) {
        if (const std::optional<double> value = NumberAfter(program, at + 1, line.end)) {
          auto& list = byte == token::kClear ? facts.clears : facts.addresses;
          list.push_back({line.number, byte, *value});
        }
      }
      if (starts) {
        if (byte == token::kFor) ++loops_open;
        // A NEXT with no FOR open leaves the count at zero rather than negative.
        if (byte == token::kNext) loops_open = std::max(0, loops_open - 1);
        // after_if stays set for the rest of the line, because every later statement in it runs
        // only when the IF holds.
        if (byte == token::kIf) after_if = true;
        if (byte == token::kSave) saved = true;
        if (byte == token::kLoad || byte == token::kMerge || byte == token::kVerify) {
          if (std::optional<TapeLoad> load = ReadLoad(program, at, line.end)) {
            load->line = line.number;
            if (loops_open > 0) {
              load->unknown_order = "inside a FOR loop";
            } else if (after_if) {
              load->unknown_order = "after an IF";
            }
            // It counts only when a SAVE began an earlier statement of the same line.
            load->checks_save = byte == token::kVerify && saved;
            facts.loads.push_back(std::move(*load));
          }
        }
      }
      at = ElementEnd(program, at, line.end);
    }
  }
  return facts;
}

}  // namespace kestrel

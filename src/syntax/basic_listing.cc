#include "syntax/basic_listing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "bytes/little_endian.h"
#include "syntax/basic_tokens.h"
#include "syntax/stored_lines.h"
#include "tape/file_header.h"
#include "words/hex_digits.h"
#include "words/plural.h"

namespace kestrel {
namespace {

// What zmakebas takes, found by feeding it: a text line of at most 2029
// characters, a line of at most 4088 bytes after its number and length,
// line numbers up to 9999 each above the one before, programs up to 49151
// bytes.
constexpr size_t kMaxTextLine = 2029;
constexpr size_t kMaxLineLength = 4088;
constexpr int kMaxLineNumber = 9999;
constexpr size_t kMaxProgram = 49151;
// The ROM's listing ends at the first line numbered this or more.
constexpr int kFirstUnlistedNumber = 16384;
// "#" lines holding a left-out line are cut to this many characters.
constexpr size_t kCommentWidth = 1000;

constexpr uint8_t kFirstToken = token::kRnd;
constexpr uint8_t kFirstUdg = 0x90;
constexpr uint8_t kFirstBlock = 0x80;
constexpr uint8_t kCopyright = 0x7F;
constexpr uint8_t kFirstColourCode = 0x10;  // INK, PAPER, FLASH, BRIGHT, INVERSE, OVER
constexpr uint8_t kAtCode = 0x16;           // AT and TAB take two parameters
constexpr uint8_t kLastControlCode = 0x17;

// Words zmakebas takes for a keyword wherever they stand between non-letters
// besides the spellings above that are all letters: its own other spellings
// and the 128's two keywords.
constexpr std::array<std::string_view, 6> kOtherKeywordWords = {"goto",      "gosub", "deffn",
                                                                "randomise", "play",  "spectrum"};

uint8_t ByteAt(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

bool IsLetter(uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
bool IsKeyword(uint8_t byte) { return byte >= kFirstToken; }

char Lower(char c) { return IsLetter(static_cast<uint8_t>(c)) ? static_cast<char>(c | 0x20) : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// The ROM puts a blank before the keywords from OR on that start with a
// letter (unless a blank was printed last), and after every keyword but RND,
// INKEY$, PI and those ending in neither a letter nor "$".
bool RomBlankBefore(uint8_t token) {
  return token >= token::kOr && IsLetter(static_cast<uint8_t>(KeywordSpelling(token).front()));
}
bool RomBlankAfter(uint8_t token) {
  if (token <= token::kPi) return false;
  const auto last = static_cast<uint8_t>(KeywordSpelling(token).back());
  return IsLetter(last) || last == '$';
}

// Whether zmakebas spells `token` as the ROM does. It has no VAL$: it reads
// "VAL$" as VAL and "$".
bool Spellable(uint8_t token) { return token != token::kValString; }

std::string Escaped(uint8_t byte) { return "\\{" + std::to_string(byte) + "}"; }

// A block graphic's two-character drawing: the left half, then the right;
// each ' ' (empty), '\'' (top), '.' (bottom) or ':' (both).
std::string BlockDrawing(uint8_t byte) {
  constexpr std::array<char, 4> kHalf = {' ', '\'', '.', ':'};
  const int bits = byte - kFirstBlock;  // 1 top right, 2 top left, 4 bottom right, 8 bottom left
  const int left = ((bits >> 1) & 1) | ((bits >> 2) & 2);
  const int right = (bits & 1) | ((bits >> 1) & 2);
  return std::string("\\") + kHalf[static_cast<size_t>(left)] + kHalf[static_cast<size_t>(right)];
}

// How a byte of a string or a REM, or any byte with no meaning of its own
// in a statement, is written.
std::string CharacterText(uint8_t byte) {
  if (byte == '\\') return "\\\\";
  if (byte >= 0x20 && byte < kCopyright) return std::string(1, static_cast<char>(byte));
  if (byte == kCopyright) return "\\*";
  if (byte >= kFirstBlock && byte < kFirstUdg) return BlockDrawing(byte);
  if (byte >= kFirstUdg && byte < kFirstToken) {
    return std::string("\\") + static_cast<char>('a' + (byte - kFirstUdg));
  }
  return Escaped(byte);
}

size_t ControlParameters(uint8_t byte) {
  if (byte < kFirstColourCode || byte > kLastControlCode) return 0;
  return byte >= kAtCode ? 2 : 1;
}

// The 5-byte form zmakebas makes of `value`: whole numbers 0 to 65535 in the
// short form, any other rounded to a 32-bit mantissa; none when the exponent
// does not fit (zmakebas then refuses the line).
std::optional<std::string> ZmakebasNumber(double value) {
  if (value >= 0 && value <= 65535 && value == std::floor(value)) {
    const auto whole = static_cast<unsigned>(value);
    return std::string{'\0', '\0', static_cast<char>(whole & 0xFF), static_cast<char>(whole >> 8),
                       '\0'};
  }
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // 0.5 <= fraction < 1
  auto mantissa = static_cast<uint64_t>(std::floor(std::ldexp(fraction, 32) + 0.5));
  if (mantissa >> 32 != 0) {
    mantissa >>= 1;
    ++exponent;
  }
  if (exponent + 128 < 1 || exponent + 128 > 255) return std::nullopt;
  mantissa &= 0x7FFFFFFF;  // the top bit, always set, holds the sign: positive
  return std::string{static_cast<char>(exponent + 128), static_cast<char>(mantissa >> 24),
                     static_cast<char>((mantissa >> 16) & 0xFF),
                     static_cast<char>((mantissa >> 8) & 0xFF), static_cast<char>(mantissa & 0xFF)};
}

// A number as zmakebas reads it where one starts: how many characters of
// the text it takes, and the value it gives them (none when it cannot hold
// it). It reads decimal digits with a point and an exponent, C's hexadecimal
// form 0x..., and after BIN binary digits.
struct ReadNumber {
  size_t extent = 0;
  std::optional<double> value;
};

ReadNumber ReadNumberAt(std::string_view text, bool binary) {
  const auto at = [&](size_t i) { return i < text.size() ? ByteAt(text, i) : uint8_t{0}; };
  const auto parse = [&](size_t from, std::chars_format format) {
    ReadNumber number;
    double value = 0;
    const char* first = text.data() + from;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, format);
    number.extent = static_cast<size_t>(end - text.data());
    if (error == std::errc()) number.value = value;
    return number;
  };
  if (at(0) == '0' && (at(1) == 'x' || at(1) == 'X') &&
      (std::isxdigit(at(2)) || (at(2) == '.' && std::isxdigit(at(3))))) {
    return parse(2, std::chars_format::hex);
  }
  ReadNumber number;
  if (binary) {
    double value = 0;
    while (at(number.extent) == '0' || at(number.extent) == '1') {
      value = value * 2 + (at(number.extent++) - '0');
    }
    number.value = value;
    return number;
  }
  size_t end = 0;
  while (IsDigit(at(end))) ++end;
  if (at(end) == '.') {
    ++end;
    while (IsDigit(at(end))) ++end;
  }
  if (at(end) == 'e' || at(end) == 'E') {
    size_t digits = end + 1;
    if (at(digits) == '+' || at(digits) == '-') ++digits;
    if (IsDigit(at(digits))) {
      end = digits;
      while (IsDigit(at(end))) ++end;
    }
  }
  number = parse(0, std::chars_format::general);
  if (number.extent != end) number.value.reset();  // not a reading of zmakebas's
  number.extent = end;
  return number;
}

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += HexDigits(static_cast<uint8_t>(byte));
  }
  return text;
}

std::string ShortNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

// One stored line written for zmakebas, as the pieces it is made of (so a
// line left out can be cut into "#" lines between them).
class LineWriter {
 public:
  LineWriter(std::string_view text, int number) : text_(text), number_(number) {}

  void Write();

  const std::vector<std::string>& pieces() const { return pieces_; }
  std::vector<std::string>& number_notes() { return number_notes_; }

 private:
  enum class Mode { kStatement, kString, kRem };

  uint8_t At(size_t i) const { return i < text_.size() ? ByteAt(text_, i) : uint8_t{0}; }

  // Adds a piece. `last` is the last character zmakebas reads of it (0 for
  // a keyword, which it has made a token of); `blank` says whether the
  // listing shows a blank last.
  void Put(std::string piece, uint8_t last, bool blank) {
    pieces_.push_back(std::move(piece));
    last_ = last;
    blank_last_ = blank;
    after_bin_ = false;
  }
  void PutEscaped(uint8_t byte) { Put(Escaped(byte), '}', byte == ' '); }

  void WriteKeyword(size_t at);
  void WriteLetters(size_t at, size_t end);
  // Writes the number starting at `at` with its hidden form left out, if
  // zmakebas makes the same there; returns where the listing goes on, or
  // `at` when it does not.
  size_t WriteNumber(size_t at);
  bool StartsWithLetter(size_t at) const {
    const uint8_t byte = At(at);
    if (at >= text_.size()) return false;
    return IsLetter(byte) || (IsKeyword(byte) && Spellable(byte) &&
                              IsLetter(static_cast<uint8_t>(KeywordSpelling(byte)[0])));
  }
  // Whether zmakebas would read the byte at `at`, written as itself,
  // otherwise: it drops blanks between a statement's words, takes "<>", "<="
  // and ">=" for keywords, and refuses a sign or a point right after BIN.
  bool ReadOtherwise(size_t at) const {
    const uint8_t byte = At(at);
    const uint8_t next = At(at + 1);
    return byte == ' ' ||
           (byte == '<' && (next == '>' || next == '=' || next == token::kGreaterOrEqual)) ||
           (byte == '>' && next == '=') ||
           (after_bin_ && (byte == '+' || byte == '-' || byte == '.'));
  }
  // Whether zmakebas would take the letters `word` (at the start of a word),
  // followed by the byte at `next`, for a keyword.
  bool TakenForKeyword(std::string_view word, size_t next) const;

  std::string_view text_;
  int number_;
  std::vector<std::string> pieces_;
  std::vector<std::string> number_notes_;
  uint8_t last_ = ' ';        // after the line number's blank
  bool blank_last_ = true;    // the ROM puts no blank before a first keyword
  bool escape_next_ = false;  // the byte after a number would lengthen it
  bool after_bin_ = false;    // the last piece is BIN: zmakebas reads binary digits
};

void LineWriter::Write() {
  Mode mode = Mode::kStatement;
  for (size_t at = 0; at < text_.size();) {
    const uint8_t byte = At(at);
    if (const size_t parameters = ControlParameters(byte)) {
      // A colour or position code and its parameters, which are any bytes.
      const bool blank = blank_last_;
      const size_t end = std::min(at + 1 + parameters, text_.size());
      for (; at < end; ++at) PutEscaped(At(at));
      blank_last_ = blank;  // they show nothing
      escape_next_ = false;
      continue;
    }
    if (mode != Mode::kStatement) {
      if (mode == Mode::kString && byte == stored::kQuote) mode = Mode::kStatement;
      Put(CharacterText(byte), '"', false);
      ++at;
      continue;
    }
    if (escape_next_) {
      escape_next_ = false;
      PutEscaped(byte);
      ++at;
      continue;
    }
    if (byte == stored::kQuote) {
      mode = Mode::kString;
      Put("\"", '"', false);
      ++at;
    } else if (IsKeyword(byte) && Spellable(byte)) {
      WriteKeyword(at);
      if (byte == token::kRem) mode = Mode::kRem;
      ++at;
    } else if (byte == stored::kNumberMarker) {
      // A hidden number with no digits before it that zmakebas would take
      // for its own: written out whole.
      const size_t end = ElementEnd(text_, at, text_.size());
      for (; at < end; ++at) PutEscaped(At(at));
    } else if ((IsDigit(byte) || (byte == '.' && IsDigit(At(at + 1)))) && !IsLetter(last_)) {
      const size_t next = WriteNumber(at);
      if (next == at) {
        // zmakebas would make a number that is not there.
        PutEscaped(byte);
        ++at;
      } else {
        at = next;
      }
    } else if (IsLetter(byte)) {
      size_t end = at;
      while (end < text_.size() && IsLetter(At(end))) ++end;
      WriteLetters(at, end);
      at = end;
    } else if (ReadOtherwise(at)) {
      PutEscaped(byte);
      ++at;
    } else if (byte >= kFirstUdg && byte < kFirstToken && IsLetter(At(at + 1))) {
      // zmakebas finds keywords before it reads escapes: the letter of \a
      // would start a word with the letters after it.
      PutEscaped(byte);
      ++at;
    } else {
      const std::string piece = CharacterText(byte);
      Put(piece, static_cast<uint8_t>(piece.back()), false);
      ++at;
    }
  }
  // zmakebas joins a line ending in a backslash to the next.
  if (!pieces_.empty() && pieces_.back() == "\\\\") pieces_.back() = Escaped('\\');
}

void LineWriter::WriteKeyword(size_t at) {
  const uint8_t token = At(at);
  const std::string_view spelling = KeywordSpelling(token);
  const bool letter_first = IsLetter(static_cast<uint8_t>(spelling.front()));
  std::string piece;
  // zmakebas takes a keyword that starts or ends with a letter, "$" or "#"
  // only with no letter right before or after it.
  if ((RomBlankBefore(token) && !blank_last_) || (letter_first && IsLetter(last_))) piece += ' ';
  piece += spelling;
  const bool symbol = spelling.back() == '=' || spelling.back() == '>';
  const bool blank_after = RomBlankAfter(token) || (!symbol && StartsWithLetter(at + 1));
  if (blank_after) piece += ' ';
  Put(std::move(piece), blank_after ? ' ' : 0, blank_after);
  after_bin_ = token == token::kBin;
}

bool LineWriter::TakenForKeyword(std::string_view word, size_t next) const {
  for (const std::string_view spelling : kKeywordSpellings) {
    if (SameLetters(word, spelling)) return true;
    // INKEY$, SCREEN$, STR$, CHR$ before a "$"; OPEN # and CLOSE # before
    // a "#" (zmakebas takes them without the blank).
    const char last = spelling.back();
    if ((last == '$' || last == '#') && At(next) == last) {
      std::string_view stem = spelling.substr(0, spelling.size() - 1);
      if (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
      if (SameLetters(word, stem)) return true;
    }
  }
  for (const std::string_view other : kOtherKeywordWords) {
    if (SameLetters(word, other)) return true;
  }
  // GO before TO and DEF before FN, with the blank those keywords get.
  return (SameLetters(word, "go") && At(next) == token::kTo) ||
         (SameLetters(word, "def") && At(next) == token::kFn);
}

void LineWriter::WriteLetters(size_t at, size_t end) {
  // Letters after a letter (of a UDG's escape) start no word of zmakebas's.
  size_t plain = at;
  if (!IsLetter(last_)) {
    while (plain < end && TakenForKeyword(text_.substr(plain, end - plain), end)) {
      PutEscaped(At(plain));
      ++plain;
    }
  }
  if (plain < end) Put(std::string(text_.substr(plain, end - plain)), At(end - 1), false);
}

size_t LineWriter::WriteNumber(size_t at) {
  const bool binary = after_bin_;
  const std::string_view rest = text_.substr(at);
  const ReadNumber number = ReadNumberAt(rest, binary);
  const size_t digits = number.extent;
  const size_t hidden = at + digits;
  if (digits == 0 || At(hidden) != stored::kNumberMarker ||
      hidden + 1 + stored::kStoredNumberSize > text_.size()) {
    return at;
  }
  const std::string_view written = rest.substr(0, digits);
  const std::optional<std::string> made =
      number.value ? ZmakebasNumber(*number.value) : std::nullopt;
  if (!made) return at;

  const size_t after = hidden + 1 + stored::kStoredNumberSize;
  // Would the digits after the hidden number lengthen this one?
  std::string joined(written);
  joined.append(text_.substr(after, 4));
  escape_next_ = ReadNumberAt(joined, binary).extent > digits;

  Put(std::string(written), At(hidden - 1), false);
  const std::string_view stored_form = text_.substr(hidden + 1, stored::kStoredNumberSize);
  if (stored_form != *made) {
    const std::optional<double> stored_value = StoredNumberValue(stored_form, 0);
    number_notes_.push_back(std::to_string(number_) + ": " + std::string(written) +
                            " is stored as " + ShortNumber(stored_value.value_or(0)) + " (" +
                            HexBytes(stored_form) + "); zmakebas makes " + HexBytes(*made));
  }
  return after;
}

struct Lister {
  BasicListing listing;
  int last_number = -1;  // of the last line zmakebas reads
  size_t made = 0;       // the bytes zmakebas makes of the lines so far

  void Note(ListingNoteKind kind, int line, std::string words) {
    listing.text += "# " + words + "\n";
    listing.notes.push_back({kind, line, std::move(words)});
  }

  void ListLine(std::string_view program, const StoredLine& line);
  void LeaveOut(int number, const std::vector<std::string>& pieces, const std::string& why);
};

void Lister::ListLine(std::string_view program, const StoredLine& line) {
  const std::string_view text = program.substr(line.text, line.end - line.text);
  const bool ended = !text.empty() && ByteAt(text, text.size() - 1) == stored::kLineEnd;
  LineWriter writer(ended ? text.substr(0, text.size() - 1) : text, line.number);
  writer.Write();
  const std::string head = std::to_string(line.number) + " ";
  size_t characters = head.size();
  for (const std::string& piece : writer.pieces()) characters += piece.size();

  std::string why;
  if (line.number > kMaxLineNumber) {
    why = "zmakebas takes line numbers up to " + std::to_string(kMaxLineNumber);
  } else if (line.number <= last_number) {
    why = "zmakebas takes each line number above the one before, " + std::to_string(last_number);
  } else if (!ended) {
    why = "it does not end with 0D, the byte every line ends with";
  } else if (characters > kMaxTextLine) {
    why = "its " + std::to_string(characters) + " characters are more than zmakebas reads (" +
          std::to_string(kMaxTextLine) + ")";
  } else if (text.size() > kMaxLineLength) {
    why = "its " + std::to_string(text.size()) + " bytes are more than zmakebas makes a line of (" +
          std::to_string(kMaxLineLength) + ")";
  } else if (made + kLineFieldsSize + text.size() > kMaxProgram) {
    why = "zmakebas makes programs of at most " + std::to_string(kMaxProgram) + " bytes";
  }
  if (!why.empty()) {
    LeaveOut(line.number, writer.pieces(), why);
    return;
  }

  listing.text += head;
  for (const std::string& piece : writer.pieces()) listing.text += piece;
  listing.text += '\n';
  ++listing.lines;
  last_number = line.number;
  made += kLineFieldsSize + text.size();
  for (std::string& note : writer.number_notes()) {
    Note(ListingNoteKind::kNumberDiffers, line.number, std::move(note));
  }
}

void Lister::LeaveOut(int number, const std::vector<std::string>& pieces, const std::string& why) {
  Note(ListingNoteKind::kLineLeftOut, number,
       "line " + std::to_string(number) + " as stored, in the # lines below: " + why);
  std::string row = "# " + std::to_string(number) + " ";
  for (const std::string& piece : pieces) {
    if (row.size() + piece.size() > kCommentWidth && row.size() > 2) {
      listing.text += row + "\n";
      row = "# ";
    }
    row += piece;
  }
  listing.text += row + "\n";
}

}  // namespace

BasicListing ListBasicProgram(std::string_view program) {
  Lister lister;
  const std::vector<StoredLine> lines = StoredLines(program);
  size_t listed_to = 0;  // where the bytes not yet listed start
  for (const StoredLine& line : lines) {
    if (line.number >= kFirstUnlistedNumber) {
      lister.Note(ListingNoteKind::kProgramStops, line.number,
                  "line " + std::to_string(line.number) + " ends the program, as it does for " +
                      "the ROM: " +
                      Plural(static_cast<int64_t>(program.size() - line.start), "byte follows",
                             "bytes follow") +
                      " from there, not listed");
      return std::move(lister.listing);
    }
    const auto length =
        static_cast<size_t>(little_endian::ReadWord(program, line.start + kLineLengthOffset));
    if (line.text + length > program.size()) {
      lister.Note(ListingNoteKind::kCutShort, line.number,
                  "the program is cut short: line " + std::to_string(line.number) + " lacks " +
                      std::to_string(line.text + length - program.size()) + " of its " +
                      Plural(static_cast<int64_t>(length), "byte", "bytes"));
      return std::move(lister.listing);
    }
    lister.ListLine(program, line);
    listed_to = line.end;
  }
  if (listed_to < program.size()) {
    lister.Note(ListingNoteKind::kCutShort, -1,
                "the program is cut short: it ends in " +
                    Plural(static_cast<int64_t>(program.size() - listed_to), "byte", "bytes") +
                    " that make no whole line");
  }
  return std::move(lister.listing);
}

BasicListing ListProgramFile(std::string_view file) {
  if (file.size() < file_header::kSize) {
    BasicListing listing;
    listing.text = "# the file is cut short: it ends inside its header\n";
    listing.notes.push_back(
        {ListingNoteKind::kCutShort, -1, "the file is cut short: it ends inside its header"});
    return listing;
  }
  const auto length =
      static_cast<size_t>(little_endian::ReadWord(file, file_header::kProgramLength));
  const std::string_view data = file.substr(file_header::kSize);
  BasicListing listing = ListBasicProgram(data.substr(0, length));
  if (data.size() < length) {
    const bool told =
        std::any_of(listing.notes.begin(), listing.notes.end(), [](const ListingNote& note) {
          return note.kind == ListingNoteKind::kCutShort ||
                 note.kind == ListingNoteKind::kProgramStops;
        });
    if (!told) {
      const std::string words =
          "the program is cut short: its file ends " +
          Plural(static_cast<int64_t>(length - data.size()), "byte", "bytes") + " before it does";
      listing.text += "# " + words + "\n";
      listing.notes.push_back({ListingNoteKind::kCutShort, -1, words});
    }
  }
  return listing;
}

}  // namespace kestrel

// Writes BASIC lines in the tokenised form a program file holds, so that the
// tests, the demo cartridge and the benchmarks can carry real programs.
//
// A stored line is: the line number (2 bytes, high byte first), the length of
// the rest of the line (2 bytes, low byte first, counting everything after the
// length up to and including the closing 0x0D), the tokenised text, and 0x0D.
// Keywords are single token bytes; a number written in the text is kept as its
// digits followed by 0x0E and the number's 5-byte stored form.
#ifndef KESTREL_TESTKIT_BASIC_PROGRAM_BUILDER_H_
#define KESTREL_TESTKIT_BASIC_PROGRAM_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/basic_tokens.h"

namespace kestrel {

// The 5-byte stored form of a number. Whole numbers from -65535 to 65535 use
// the short form (0, sign byte 0x00 or 0xFF, the value low byte first as a
// two's complement for negatives, 0); anything else the floating form
// (exponent + 128, then four mantissa bytes, high first, whose top bit holds
// the sign). Fails with code 6 for a magnitude the floating form cannot hold.
std::string StoredNumber(double value);

// A number as a line holds it: its digits as `written`, the number marker
// 0x0E and the 5-byte stored form of `value`.
std::string WrittenNumber(std::string_view written, double value);
std::string WrittenNumber(int value);

// One BASIC line, built from pieces in the order they appear:
//   BasicLine(10).Keyword(token::kLoad).Microdrive(1, "game")
// gives the line 10 LOAD *"m";1;"game". The line number must be 0..65535
// (fails with code 5 otherwise); real programs use 1..9999.
class BasicLine {
 public:
  explicit BasicLine(int number);

  // A keyword's token byte. No spaces are stored around keywords.
  BasicLine& Keyword(uint8_t token);
  // Bytes taken as they are: symbols, quoted strings, variable names, the
  // text after REM.
  BasicLine& Text(std::string_view text);
  // A number as written in decimal digits, with its stored form. A minus sign
  // in a line is an operator, so programs write Text("-").Number(5).
  BasicLine& Number(int value);
  // A number written as `written` (e.g. "0.5") whose value is `value`.
  BasicLine& Number(std::string_view written, double value);
  // The microdrive file form *"m";drive;"name" that follows LOAD, SAVE,
  // MERGE, VERIFY and friends.
  BasicLine& Microdrive(int drive, std::string_view name);

  // The stored line: number, length, text and the closing 0x0D.
  std::string Bytes() const;

 private:
  int number_;
  std::string text_;
};

// A program's lines stored one after another, in the order given.
std::string BasicProgram(const std::vector<BasicLine>& lines);

}  // namespace kestrel

#endif  // KESTREL_TESTKIT_BASIC_PROGRAM_BUILDER_H_

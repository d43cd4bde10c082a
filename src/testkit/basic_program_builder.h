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

namespace kestrel {

// The keyword tokens, by the keyword's name (0xA5 to 0xFF).
namespace token {
inline constexpr uint8_t kRnd = 0xA5;
inline constexpr uint8_t kInkeyString = 0xA6;
inline constexpr uint8_t kPi = 0xA7;
inline constexpr uint8_t kFn = 0xA8;
inline constexpr uint8_t kPoint = 0xA9;
inline constexpr uint8_t kScreenString = 0xAA;  // SCREEN$
inline constexpr uint8_t kAttr = 0xAB;
inline constexpr uint8_t kAt = 0xAC;
inline constexpr uint8_t kTab = 0xAD;
inline constexpr uint8_t kValString = 0xAE;
inline constexpr uint8_t kCode = 0xAF;
inline constexpr uint8_t kVal = 0xB0;
inline constexpr uint8_t kLen = 0xB1;
inline constexpr uint8_t kSin = 0xB2;
inline constexpr uint8_t kCos = 0xB3;
inline constexpr uint8_t kTan = 0xB4;
inline constexpr uint8_t kAsn = 0xB5;
inline constexpr uint8_t kAcs = 0xB6;
inline constexpr uint8_t kAtn = 0xB7;
inline constexpr uint8_t kLn = 0xB8;
inline constexpr uint8_t kExp = 0xB9;
inline constexpr uint8_t kInt = 0xBA;
inline constexpr uint8_t kSqr = 0xBB;
inline constexpr uint8_t kSgn = 0xBC;
inline constexpr uint8_t kAbs = 0xBD;
inline constexpr uint8_t kPeek = 0xBE;
inline constexpr uint8_t kIn = 0xBF;
inline constexpr uint8_t kUsr = 0xC0;
inline constexpr uint8_t kStrString = 0xC1;
inline constexpr uint8_t kChrString = 0xC2;
inline constexpr uint8_t kNot = 0xC3;
inline constexpr uint8_t kBin = 0xC4;
inline constexpr uint8_t kOr = 0xC5;
inline constexpr uint8_t kAnd = 0xC6;
inline constexpr uint8_t kLessOrEqual = 0xC7;
inline constexpr uint8_t kGreaterOrEqual = 0xC8;
inline constexpr uint8_t kNotEqual = 0xC9;
inline constexpr uint8_t kLine = 0xCA;
inline constexpr uint8_t kThen = 0xCB;
inline constexpr uint8_t kTo = 0xCC;
inline constexpr uint8_t kStep = 0xCD;
inline constexpr uint8_t kDefFn = 0xCE;
inline constexpr uint8_t kCat = 0xCF;
inline constexpr uint8_t kFormat = 0xD0;
inline constexpr uint8_t kMove = 0xD1;
inline constexpr uint8_t kErase = 0xD2;
inline constexpr uint8_t kOpenStream = 0xD3;   // OPEN #
inline constexpr uint8_t kCloseStream = 0xD4;  // CLOSE #
inline constexpr uint8_t kMerge = 0xD5;
inline constexpr uint8_t kVerify = 0xD6;
inline constexpr uint8_t kBeep = 0xD7;
inline constexpr uint8_t kCircle = 0xD8;
inline constexpr uint8_t kInk = 0xD9;
inline constexpr uint8_t kPaper = 0xDA;
inline constexpr uint8_t kFlash = 0xDB;
inline constexpr uint8_t kBright = 0xDC;
inline constexpr uint8_t kInverse = 0xDD;
inline constexpr uint8_t kOver = 0xDE;
inline constexpr uint8_t kOut = 0xDF;
inline constexpr uint8_t kLprint = 0xE0;
inline constexpr uint8_t kLlist = 0xE1;
inline constexpr uint8_t kStop = 0xE2;
inline constexpr uint8_t kRead = 0xE3;
inline constexpr uint8_t kData = 0xE4;
inline constexpr uint8_t kRestore = 0xE5;
inline constexpr uint8_t kNew = 0xE6;
inline constexpr uint8_t kBorder = 0xE7;
inline constexpr uint8_t kContinue = 0xE8;
inline constexpr uint8_t kDim = 0xE9;
inline constexpr uint8_t kRem = 0xEA;
inline constexpr uint8_t kFor = 0xEB;
inline constexpr uint8_t kGoTo = 0xEC;
inline constexpr uint8_t kGoSub = 0xED;
inline constexpr uint8_t kInput = 0xEE;
inline constexpr uint8_t kLoad = 0xEF;
inline constexpr uint8_t kList = 0xF0;
inline constexpr uint8_t kLet = 0xF1;
inline constexpr uint8_t kPause = 0xF2;
inline constexpr uint8_t kNext = 0xF3;
inline constexpr uint8_t kPoke = 0xF4;
inline constexpr uint8_t kPrint = 0xF5;
inline constexpr uint8_t kPlot = 0xF6;
inline constexpr uint8_t kRun = 0xF7;
inline constexpr uint8_t kSave = 0xF8;
inline constexpr uint8_t kRandomize = 0xF9;
inline constexpr uint8_t kIf = 0xFA;
inline constexpr uint8_t kCls = 0xFB;
inline constexpr uint8_t kDraw = 0xFC;
inline constexpr uint8_t kClear = 0xFD;
inline constexpr uint8_t kReturn = 0xFE;
inline constexpr uint8_t kCopy = 0xFF;
}  // namespace token

// The 5-byte stored form of a number. Whole numbers from -65535 to 65535 use
// the short form (0, sign byte 0x00 or 0xFF, the value low byte first as a
// two's complement for negatives, 0); anything else the floating form
// (exponent + 128, then four mantissa bytes, high first, whose top bit holds
// the sign). Fails with code 6 for a magnitude the floating form cannot hold.
std::string StoredNumber(double value);

// Appends a two-byte value as the Spectrum stores it: low byte first.
void AppendTwoBytesLowFirst(std::string& out, int value);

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

// The bytes of a ZX Spectrum BASIC program as it is stored: the keyword
// tokens, and the other bytes that give a stored line its structure. The one
// table for the program's rewriting of BASIC, the test kit's line encoder and
// the tests.
#ifndef KESTREL_SYNTAX_BASIC_TOKENS_H_
#define KESTREL_SYNTAX_BASIC_TOKENS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The keywords as the ROM spells them, from RND (0xA5) to COPY (0xFF).
inline constexpr std::array<std::string_view, 91> kKeywordSpellings = {
    "RND",     "INKEY$", "PI",     "FN",       "POINT",     "SCREEN$", "ATTR",   "AT",
    "TAB",     "VAL$",   "CODE",   "VAL",      "LEN",       "SIN",     "COS",    "TAN",
    "ASN",     "ACS",    "ATN",    "LN",       "EXP",       "INT",     "SQR",    "SGN",
    "ABS",     "PEEK",   "IN",     "USR",      "STR$",      "CHR$",    "NOT",    "BIN",
    "OR",      "AND",    "<=",     ">=",       "<>",        "LINE",    "THEN",   "TO",
    "STEP",    "DEF FN", "CAT",    "FORMAT",   "MOVE",      "ERASE",   "OPEN #", "CLOSE #",
    "MERGE",   "VERIFY", "BEEP",   "CIRCLE",   "INK",       "PAPER",   "FLASH",  "BRIGHT",
    "INVERSE", "OVER",   "OUT",    "LPRINT",   "LLIST",     "STOP",    "READ",   "DATA",
    "RESTORE", "NEW",    "BORDER", "CONTINUE", "DIM",       "REM",     "FOR",    "GO TO",
    "GO SUB",  "INPUT",  "LOAD",   "LIST",     "LET",       "PAUSE",   "NEXT",   "POKE",
    "PRINT",   "PLOT",   "RUN",    "SAVE",     "RANDOMIZE", "IF",      "CLS",    "DRAW",
    "CLEAR",   "RETURN", "COPY"};

// The spelling of the keyword `keyword` (0xA5 to 0xFF): "LOAD", "GO TO".
constexpr std::string_view KeywordSpelling(uint8_t keyword) {
  return kKeywordSpellings[static_cast<size_t>(keyword - token::kRnd)];
}

// The bytes of a stored line that are not keywords.
namespace stored {
// A line ends with this byte; its length field counts it.
inline constexpr uint8_t kLineEnd = 0x0D;
// A number written in a line is followed by this byte and the number's
// 5-byte stored form, which the listing does not show.
inline constexpr uint8_t kNumberMarker = 0x0E;
inline constexpr size_t kStoredNumberSize = 5;
// Opens and closes a string: the bytes between are text, not BASIC.
inline constexpr uint8_t kQuote = '"';
}  // namespace stored

}  // namespace kestrel

#endif  // KESTREL_SYNTAX_BASIC_TOKENS_H_

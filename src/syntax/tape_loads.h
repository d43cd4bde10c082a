// What a BASIC loader does with the tape: its LOAD, MERGE and VERIFY
// statements in their tape forms, each with the kind of file it wants and
// the name it asks for, read in the order the program runs them when that
// order can be known; and the facts that say whether the loader still fits
// beside the Interface 1 (its CLEAR, the addresses its USR, PEEK and POKE
// name).
#ifndef KESTREL_SYNTAX_TAPE_LOADS_H_
#define KESTREL_SYNTAX_TAPE_LOADS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The file a load wants, by the tape header type that answers it.
enum class WantedFile {
  kProgram = 0,         // no suffix, LINE
  kNumberArray = 1,     // DATA a()
  kCharacterArray = 2,  // DATA a$()
  kBytes = 3,           // CODE, SCREEN$
};

struct TapeLoad {
  int line = 0;           // the line's number
  uint8_t keyword = 0;    // the token of LOAD, MERGE or VERIFY
  size_t keyword_at = 0;  // where the keyword is in the program
  // The name in quotes right after the keyword: from its opening quote to
  // just after its closing one. `name` holds its bytes (a doubled quote
  // inside read as one), or nothing when the name is a variable or an
  // expression.
  size_t name_at = 0;
  size_t name_end = 0;
  std::optional<std::string> name;
  WantedFile wanted = WantedFile::kProgram;
  // Why the order in which it runs cannot be known from the program's text
  // ("inside a FOR loop", "after an IF"); empty when it can.
  std::string unknown_order;
  // A VERIFY checking a SAVE made earlier in the same line: a tape
  // save-and-verify pair, which stays as it is.
  bool checks_save = false;
};

// A plain number given right after a keyword: "CLEAR 24999", "USR 23760".
struct KeywordNumber {
  int line = 0;
  uint8_t keyword = 0;
  double value = 0;
};

struct LoaderFacts {
  std::vector<TapeLoad> loads;           // in line order, and within a line in order
  std::vector<KeywordNumber> clears;     // every CLEAR with a plain number
  std::vector<KeywordNumber> addresses;  // every USR, PEEK and POKE with one
};

// Reads the program `program` (its bytes alone, no variables). Statements
// already in a microdrive or other channel form (LOAD *...) are no tape
// loads; nothing after a REM is read.
LoaderFacts ReadLoaderFacts(std::string_view program);

}  // namespace kestrel

#endif  // KESTREL_SYNTAX_TAPE_LOADS_H_

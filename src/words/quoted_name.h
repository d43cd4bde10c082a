// A Spectrum name as messages show it: in quotes, its trailing blanks left
// out, its bytes as ShownBytes shows them and a quote in it escaped, so that
// the command line's reports and the packing's refusals spell a name alike.
#ifndef KESTREL_WORDS_QUOTED_NAME_H_
#define KESTREL_WORDS_QUOTED_NAME_H_

#include <string>
#include <string_view>

namespace kestrel {

// "run  " gives "run" with its quotes; a"b\c gives "a\"b\\c".
std::string QuotedName(std::string_view name);

}  // namespace kestrel

#endif  // KESTREL_WORDS_QUOTED_NAME_H_

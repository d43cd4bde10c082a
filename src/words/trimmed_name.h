// A Spectrum name without the blanks that pad it to 10 bytes.
#ifndef KESTREL_WORDS_TRIMMED_NAME_H_
#define KESTREL_WORDS_TRIMMED_NAME_H_

#include <string_view>

namespace kestrel {

// `name` with its trailing blanks left out: "run       " gives "run", and a
// name of blanks gives "". Blanks inside and in front stay.
std::string_view TrimmedName(std::string_view name);

}  // namespace kestrel

#endif  // KESTREL_WORDS_TRIMMED_NAME_H_

// A count with its noun, in the singular for one and the plural otherwise.
#ifndef KESTREL_WORDS_PLURAL_H_
#define KESTREL_WORDS_PLURAL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// "1 file", "0 files", "3 files" from Plural(n, "file", "files").
std::string Plural(int64_t count, std::string_view one, std::string_view many);

}  // namespace kestrel

#endif  // KESTREL_WORDS_PLURAL_H_

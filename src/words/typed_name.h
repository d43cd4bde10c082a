// A Spectrum name as a user types it on the command line: the inverse of
// QuotedName, so that a name copied from a catalogue or a message, quotes
// and all, names the same file.
#ifndef KESTREL_WORDS_TYPED_NAME_H_
#define KESTREL_WORDS_TYPED_NAME_H_

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The 10-byte name (blank padded) that `typed` stands for, or nothing when
// it stands for more than 10 bytes. `typed` may be in double quotes, as
// messages show names; inside them \" is a quote. Everywhere \\ is a
// backslash and \xHH (two hex digits) the byte HH, as messages show bytes
// outside printable ASCII; any other backslash is itself. Trailing blanks
// are padding: "run" and "run   " name the same file, " run" another.
std::optional<std::string> TypedName(std::string_view typed);

}  // namespace kestrel

#endif  // KESTREL_WORDS_TYPED_NAME_H_

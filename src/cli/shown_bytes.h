// Bytes from a cartridge shown in a report line: printable ASCII as it is,
// every other byte (and the backslash) escaped, so that a name of control
// codes or Spectrum graphics cannot upset a terminal or a reader of the text.
#ifndef KESTREL_CLI_SHOWN_BYTES_H_
#define KESTREL_CLI_SHOWN_BYTES_H_

#include <string>
#include <string_view>

namespace kestrel {

// "run", "a\xAAb", "back\\slash".
std::string ShownBytes(std::string_view bytes);

// A Spectrum name in quotes, its trailing blanks trimmed and a quote in it
// escaped: "run" gives \"run\".
std::string QuotedName(std::string_view name);

}  // namespace kestrel

#endif  // KESTREL_CLI_SHOWN_BYTES_H_

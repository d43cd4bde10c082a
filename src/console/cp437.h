// The glyphs of the DOS text screen: code page 437, as UTF-8 text for a
// terminal or a transcript.
#ifndef KESTREL_CONSOLE_CP437_H_
#define KESTREL_CONSOLE_CP437_H_

#include <cstdint>
#include <string_view>

namespace kestrel {

// The UTF-8 text of the glyph the DOS screen shows for `byte`: one code point
// for every byte. Bytes 32..126 are themselves; byte 0 shows as a blank and
// byte 255 as a no-break space.
std::string_view Cp437Glyph(uint8_t byte);

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_CP437_H_

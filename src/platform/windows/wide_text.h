// Names as the wide-character Win32 calls take them. The program's names are
// bytes: UTF-8 where they are valid UTF-8 (plain ASCII always is), the
// system's ANSI code page otherwise.
#ifndef KESTREL_PLATFORM_WINDOWS_WIDE_TEXT_H_
#define KESTREL_PLATFORM_WINDOWS_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace kestrel {

std::wstring WideText(std::string_view bytes);

// The UTF-8 bytes of a wide text.
std::string NarrowText(std::wstring_view text);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_WINDOWS_WIDE_TEXT_H_

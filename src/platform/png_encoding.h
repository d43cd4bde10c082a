// Pictures written as PNG by the system's own encoder: libpng on POSIX
// systems, the Windows Imaging Component on Windows.
#ifndef KESTREL_PLATFORM_PNG_ENCODING_H_
#define KESTREL_PLATFORM_PNG_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The PNG file of a `width` x `height` picture whose `rgb` holds its rows
// from the top, three bytes a pixel (red, green, blue): 8 bits a channel, no
// alpha. Nothing when the encoder fails (short of memory) or `rgb` does not
// hold width * height pixels.
std::optional<std::string> EncodePng(int width, int height, std::string_view rgb);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_PNG_ENCODING_H_

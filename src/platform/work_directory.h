// The work directory "tap&data" beside the cartridge image, in which the
// extracted files and the per-file tape images are made.
#ifndef KESTREL_PLATFORM_WORK_DIRECTORY_H_
#define KESTREL_PLATFORM_WORK_DIRECTORY_H_

#include <string_view>

namespace kestrel {

inline constexpr std::string_view kWorkDirectoryName = "tap&data";

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_WORK_DIRECTORY_H_

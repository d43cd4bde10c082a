// What several fuzz targets share: where their scratch folders go, and how an
// input's bytes become a cartridge image.
#ifndef KESTREL_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define KESTREL_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "cartridge/cartridge_image.h"

namespace kestrel {

// Where the scratch folders go: TMPDIR when set, otherwise the memory-backed
// /dev/shm when it can be written, otherwise the system's temporary folder.
// An input makes and removes files; on a disk file system that costs many
// times the program's own work.
inline std::filesystem::path ScratchParent() {
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
    return tmpdir;
  }
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// The image of `bytes` with `free_sectors` sectors of zeros put in before its
// last 543 bytes (at the front of a shorter one): a short input makes a
// cartridge of a real length, its last sector still the input's.
inline std::string MakeImage(std::string_view bytes, size_t free_sectors) {
  const size_t sector_size = static_cast<size_t>(kSectorSize);
  const size_t split = bytes.size() > sector_size ? bytes.size() - sector_size : 0;
  std::string image;
  image.reserve(bytes.size() + free_sectors * sector_size);
  image.append(bytes.substr(0, split));
  image.append(free_sectors * sector_size, '\0');
  image.append(bytes.substr(split));
  return image;
}

}  // namespace kestrel

#endif  // KESTREL_TESTS_FUZZ_FUZZ_SUPPORT_H_

// A file read whole into memory when it is opened, so that nothing done to
// the file afterwards (rewritten, cut short, replaced) can change or end a
// run that reads it.
#ifndef KESTREL_PLATFORM_LOADED_FILE_H_
#define KESTREL_PLATFORM_LOADED_FILE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace kestrel {

struct LoadedFile {
  std::vector<uint8_t> bytes;
  FileIdentity identity;  // the file the bytes came from
};

// Reads `name` in `directory` whole. A missing file fails with 53 (76 when a
// folder on its way is missing); a directory, a device or anything else that
// is not an ordinary file with 75; a file over `max_size` bytes with 7,
// before anything of it is read.
LoadedFile LoadFile(const Directory& directory, std::string_view name, int role, uint64_t max_size);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_LOADED_FILE_H_

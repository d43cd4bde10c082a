// A file opened read-only and mapped into memory, so that it is read once and
// served from memory however often it is looked at.
#ifndef KESTREL_PLATFORM_MAPPED_FILE_H_
#define KESTREL_PLATFORM_MAPPED_FILE_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/directory.h"

namespace kestrel {

class MappedFile {
 public:
  MappedFile() = default;
  // Opens `name` in `directory` for reading only. A missing file fails with
  // 53; a directory, a device or anything else that is not an ordinary file
  // fails with 75.
  static MappedFile Open(const Directory& directory, std::string_view name, int role);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_MAPPED_FILE_H_

/*
 * Maps an ordinary file read-only into memory for the object's lifetime. Open refuses anything but
 * a regular file, maps its whole size privately and closes the descriptor, since the mapping
 * outlives it. Moves hand the mapping over and empty the source, so each mapping is unmapped once.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/failure.h"
#include "platform/program_location.h"

namespace kestrel {

MappedFile MappedFile::Open(const Directory& directory, std::string_view name, int role) {
  // Non-blocking, so that a named pipe given as the image cannot hold the
  // program at the open; it is refused below like any other non-file.
  const int fd = directory.OpenDescriptor(name, O_RDONLY | O_NONBLOCK, role);
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    Fail(error::kAccessDenied, role + location::kOpen);
  }
  MappedFile mapped;
  mapped.size_ = static_cast<size_t>(status.st_size);
  // mmap refuses a length of 0, so an empty file keeps data_ null and bytes() gives an empty span.
  if (mapped.size_ > 0) {
    void* data = ::mmap(nullptr, mapped.size_, PROT_READ, MAP_PRIVATE, fd, 0);
    // errno is saved first because close may overwrite it.
    const int err = errno;
    ::close(fd);
    if (data == MAP_FAILED) FailWithErrno(err, role + location::kRead);
    mapped.data_ = static_cast<const uint8_t*>(data);
    mapped.mapped_ = true;
  } else {
    ::close(fd);
  }
  return mapped;
}

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

}  // namespace kestrel

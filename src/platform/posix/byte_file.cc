/*
 * Buffers bytes for a descriptor and writes them in pieces of at least kBufferSize, failing
 * through Fail on a write or close error. The destructor closes through Release, which swallows a
 * Failure so destruction never throws.
 */
#include "platform/byte_file.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/failure.h"
#include "platform/program_location.h"
#include "platform/write_all.h"

namespace kestrel {

ByteFile::ByteFile(ByteFile&& other) noexcept { *this = std::move(other); }

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    role_ = other.role_;
    buffer_ = std::exchange(other.buffer_, {});
  }
  return *this;
}

ByteFile::~ByteFile() { Release(); }

void ByteFile::Release() noexcept {
  try {
    Close();
  } catch (const Failure&) {
    // The program is already ending; what the disk took stays there.
  }
}

void ByteFile::Flush() {
  // Taking the buffer out first leaves it empty even when WriteAll fails, so pending bytes are
  // never written twice.
  const std::string pending = std::exchange(buffer_, {});
  WriteAll(fd_, pending, role_ + location::kWrite);
}

void ByteFile::WriteBytes(std::string_view bytes) {
  if (fd_ < 0) Fail(error::kBadStreamMode, role_ + location::kWrite);
  // Only with nothing buffered; otherwise the large piece would reach the file ahead of earlier
  // bytes.
  if (buffer_.empty() && bytes.size() >= kBufferSize) {
    WriteAll(fd_, bytes, role_ + location::kWrite);  // large pieces go straight out
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

void ByteFile::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const Failure&) {
    ::close(fd_);
    // The descriptor is gone either way, so a later Close or the destructor does not close it
    // again.
    fd_ = -1;
    throw;
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) FailWithErrno(errno, role_ + location::kClose);
}

}  // namespace kestrel

#include "platform/byte_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/failure.h"
#include "platform/program_location.h"

namespace kestrel {

ByteFile::ByteFile(int fd, int role, uint64_t size) : fd_(fd), role_(role), recorded_size_(size) {}

ByteFile::ByteFile(ByteFile&& other) noexcept { *this = std::move(other); }

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    role_ = other.role_;
    position_ = other.position_;
    recorded_size_ = other.recorded_size_;
    read_block_ = std::move(other.read_block_);
    read_start_ = other.read_start_;
    read_length_ = std::exchange(other.read_length_, 0);
    write_buffer_ = std::move(other.write_buffer_);
    write_start_ = other.write_start_;
    other.write_buffer_.clear();
  }
  return *this;
}

ByteFile::~ByteFile() { Release(); }

void ByteFile::Release() noexcept {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const Failure&) {
    // The program is already ending; what the disk took stays there.
  }
  ::close(fd_);
  fd_ = -1;
}

void ByteFile::Flush() {
  std::string pending = std::move(write_buffer_);
  write_buffer_.clear();
  size_t done = 0;
  while (done < pending.size()) {
    const ssize_t n = ::pwrite(fd_, pending.data() + done, pending.size() - done,
                               static_cast<off_t>(write_start_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithErrno(errno, role_ + location::kWrite);
    if (n == 0) Fail(error::kDiskFull, role_ + location::kWrite);
    done += static_cast<size_t>(n);
  }
}

bool ByteFile::FillReadBuffer() {
  // The block is allocated once and reused; nothing is cleared per fill.
  if (!read_block_) read_block_ = std::make_unique<char[]>(kBufferSize);
  read_length_ = 0;
  ssize_t n;
  do {
    n = ::pread(fd_, read_block_.get(), kBufferSize, static_cast<off_t>(position_));
  } while (n < 0 && errno == EINTR);
  if (n < 0) FailWithErrno(errno, role_ + location::kRead);
  read_start_ = position_;
  read_length_ = static_cast<size_t>(n);
  return n > 0;
}

std::string ByteFile::ReadBytes(size_t count) {
  if (fd_ < 0) Fail(error::kBadStreamMode, role_ + location::kRead);
  if (!write_buffer_.empty()) Flush();
  std::string bytes;
  while (bytes.size() < count) {
    if (!Cached() && !FillReadBuffer()) break;
    const size_t offset = static_cast<size_t>(position_ - read_start_);
    const size_t take = std::min(count - bytes.size(), read_length_ - offset);
    bytes.append(read_block_.get() + offset, take);
    position_ += take;
  }
  return bytes;
}

int ByteFile::ReadByteSlow() {
  const std::string byte = ReadBytes(1);
  return byte.empty() ? -1 : static_cast<uint8_t>(byte[0]);
}

void ByteFile::WriteBytes(std::string_view bytes) {
  if (fd_ < 0) Fail(error::kBadStreamMode, role_ + location::kWrite);
  if (bytes.empty()) return;
  read_length_ = 0;
  if (!write_buffer_.empty() && position_ != write_start_ + write_buffer_.size()) Flush();
  if (write_buffer_.empty()) write_start_ = position_;
  write_buffer_.append(bytes);
  position_ += bytes.size();
  recorded_size_ = std::max(recorded_size_, position_);
  if (write_buffer_.size() >= kBufferSize) Flush();
}

uint64_t ByteFile::FileLength() {
  if (fd_ < 0) Fail(error::kBadStreamMode, role_ + location::kSize);
  Flush();
  struct stat status;
  if (::fstat(fd_, &status) != 0) FailWithErrno(errno, role_ + location::kSize);
  return static_cast<uint64_t>(status.st_size);
}

void ByteFile::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const Failure&) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) FailWithErrno(errno, role_ + location::kClose);
}

}  // namespace kestrel

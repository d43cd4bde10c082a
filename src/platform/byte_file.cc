/*
 * Buffers written bytes until 16 KiB gather, then writes them with WriteAll. Close flushes the
 * buffer and then closes the handle. The destructor and move assignment close through Release,
 * which swallows any Failure.
 */
#include "platform/byte_file.h"

#include <utility>

#include "failure/failure.h"
#include "failure/program_location.h"
#include "platform/close_handle.h"
#include "platform/write_all.h"

namespace kestrel {

ByteFile::ByteFile(ByteFile&& other) noexcept { *this = std::move(other); }

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
  if (this != &other) {
    Release();
    // Leaves `other` not open, so its destructor and Close do nothing.
    handle_ = std::exchange(other.handle_, kNoHandle);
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
  // The buffer is emptied before writing, so a failed write is not retried by a later Close.
  const std::string pending = std::exchange(buffer_, {});
  WriteAll(handle_, pending, role_ + location::kWrite);
}

void ByteFile::WriteBytes(std::string_view bytes) {
  if (handle_ == kNoHandle) Fail(error::kBadStreamMode, role_ + location::kWrite);
  // Only with an empty buffer, so earlier buffered bytes never land after these.
  if (buffer_.empty() && bytes.size() >= kBufferSize) {
    WriteAll(handle_, bytes, role_ + location::kWrite);  // large pieces go straight out
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

void ByteFile::Close() {
  if (handle_ == kNoHandle) return;
  try {
    Flush();
  } catch (const Failure&) {
    // The handle is released even when the flush fails, and the flush's failure is what is
    // reported.
    CloseQuietly(std::exchange(handle_, kNoHandle));
    throw;
  }
  CloseOrFail(std::exchange(handle_, kNoHandle), role_ + location::kClose);
}

}  // namespace kestrel

// An output file written bytewise from its start, through a buffer, so that
// writing costs a system call per block rather than per piece.
#ifndef KESTREL_PLATFORM_BYTE_FILE_H_
#define KESTREL_PLATFORM_BYTE_FILE_H_

#include <string>
#include <string_view>

#include "platform/native_handle.h"

namespace kestrel {

class ByteFile {
 public:
  ByteFile() = default;  // not open
  // Takes ownership of an open file. `role` is the pgm-ctr base of the
  // stream's failures.
  ByteFile(NativeHandle handle, int role) : handle_(handle), role_(role) {}
  ByteFile(ByteFile&& other) noexcept;
  ByteFile& operator=(ByteFile&& other) noexcept;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  // Closes the file; written bytes still in the buffer are stored if the disk
  // takes them (a failure here is not reported: the program is ending).
  ~ByteFile();

  bool is_open() const { return handle_ != kNoHandle; }

  // Appends the bytes; a disk that takes fewer fails with code 61, a stream
  // that is not open with 54.
  void WriteBytes(std::string_view bytes);
  // Stores buffered bytes and closes; closing a closed stream does nothing.
  void Close();

 private:
  static constexpr size_t kBufferSize = 16 * 1024;

  void Flush();
  void Release() noexcept;

  NativeHandle handle_ = kNoHandle;
  int role_ = 0;
  std::string buffer_;  // written, not yet stored
};

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_BYTE_FILE_H_

// A file read and written bytewise at explicit 0-based positions, through
// buffers, so that sequential work costs a system call per block rather than
// per byte.
#ifndef KESTREL_PLATFORM_BYTE_FILE_H_
#define KESTREL_PLATFORM_BYTE_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrel {

class ByteFile {
 public:
  ByteFile() = default;  // not open
  // Takes ownership of an open descriptor. `role` is the pgm-ctr base of the
  // stream's failures; `size` the file's size when it was opened.
  ByteFile(int fd, int role, uint64_t size);
  ByteFile(ByteFile&& other) noexcept;
  ByteFile& operator=(ByteFile&& other) noexcept;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  // Closes the file; written bytes still in the buffer are stored if the disk
  // takes them (a failure here is not reported: the program is ending).
  ~ByteFile();

  bool is_open() const { return fd_ >= 0; }
  uint64_t position() const { return position_; }

  void Seek(uint64_t position) { position_ = position; }
  // Up to `count` bytes from the position; fewer, or none, at the end.
  std::string ReadBytes(size_t count);
  // One byte at the position, or -1 when there is none.
  int ReadByte() {
    // Most calls are served from the bytes already read ahead.
    if (write_buffer_.empty() && Cached()) {
      return static_cast<uint8_t>(read_block_[static_cast<size_t>(position_++ - read_start_)]);
    }
    return ReadByteSlow();
  }
  // Writes at the position; a disk that takes fewer bytes fails with code 61.
  void WriteBytes(std::string_view bytes);
  // True when the position is at or beyond the recorded size: the size when
  // opened, raised by writes through this stream that end past it.
  bool AtEnd() const { return position_ >= recorded_size_; }
  // The file's current size as the file system reports it.
  uint64_t FileLength();
  // Stores buffered bytes and closes; closing a closed stream does nothing.
  void Close();

 private:
  static constexpr size_t kBufferSize = 16 * 1024;

  bool Cached() const { return position_ >= read_start_ && position_ - read_start_ < read_length_; }
  void Flush();
  bool FillReadBuffer();
  int ReadByteSlow();
  void Release() noexcept;

  int fd_ = -1;
  int role_ = 0;
  uint64_t position_ = 0;
  uint64_t recorded_size_ = 0;
  // Bytes read ahead: read_length_ of them from read_start_ on.
  std::unique_ptr<char[]> read_block_;
  uint64_t read_start_ = 0;
  size_t read_length_ = 0;
  // Bytes written from write_start_ on, not yet stored.
  std::string write_buffer_;
  uint64_t write_start_ = 0;
};

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_BYTE_FILE_H_

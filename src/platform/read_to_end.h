// Reading an open file whole, as it is at the time of the reading.
#ifndef KESTREL_PLATFORM_READ_TO_END_H_
#define KESTREL_PLATFORM_READ_TO_END_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/native_handle.h"
#include "platform/read_some.h"

namespace kestrel {

// Reads `file` from where it stands to its end, but never more than `limit`
// bytes, into `bytes` (a std::string or std::vector of bytes), whose size is
// then what was read. `expected` is the length the file had when it was
// opened: a file of that length takes one read and one more that finds the
// end, while one that has grown or shrunk since is still read to its end as
// it is now. Gives false when a read fails, with the system's error (errno,
// or Windows' last error) as the read left it; what was read before stays.
template <typename Bytes>
bool ReadToEnd(NativeHandle file, uint64_t expected, uint64_t limit, Bytes& bytes) {
  bytes.resize(static_cast<size_t>(std::min(expected + 1, limit)));
  size_t got = 0;
  bool read = true;
  for (;;) {
    if (got == bytes.size()) {
      if (got >= limit) break;
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(got * 2 + 65536, limit)));
    }
    const std::ptrdiff_t n = ReadSome(file, bytes.data() + got, bytes.size() - got);
    if (n <= 0) {
      read = n == 0;
      break;
    }
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return read;
}

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_READ_TO_END_H_

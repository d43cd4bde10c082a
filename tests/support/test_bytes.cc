/*
 * Fills the bytes with an arithmetic sequence that wraps modulo 256 through the char cast, then
 * overwrites byte 0 with a letter.
 */
#include "support/test_bytes.h"

namespace kestrel::testing {

std::string PatternBytes(const BytePattern& pattern, size_t size, int seed) {
  std::string bytes;
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    bytes.push_back(static_cast<char>(
        i * pattern.step + static_cast<size_t>(seed) * pattern.seed_step + pattern.offset));
  }
  // With seed 27 and first 'a', byte 0 is 'b'.
  if (size > 0) bytes[0] = static_cast<char>(pattern.first + seed % 26);
  return bytes;
}

}  // namespace kestrel::testing

// Patterned bytes for the files the tests put on cartridges and tapes. Each
// test file keeps a pattern of its own, so that bytes it checks by value stay
// the same.
#ifndef KESTREL_TESTS_SUPPORT_TEST_BYTES_H_
#define KESTREL_TESTS_SUPPORT_TEST_BYTES_H_

#include <cstddef>
#include <string>

namespace kestrel::testing {

// Byte i of `size` bytes made from `seed` is i * step + seed * seed_step +
// offset (modulo 256), so that the bytes take every value; but byte 0 is the
// letter first + seed % 26, so that a data file made of them is not taken for
// a saved file (whose first byte is its type, 0 to 3).
struct BytePattern {
  size_t step;
  size_t seed_step;
  size_t offset;
  char first;  // 'a' or 'A'
};

std::string PatternBytes(const BytePattern& pattern, size_t size, int seed);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_TEST_BYTES_H_

/*
 * Compares two byte strings. On a mismatch it reports both sizes, the first offset where they
 * differ and up to eight bytes of each, in hex, from that offset.
 */
#include "support/same_bytes.h"

#include <cstdint>
#include <cstdio>

namespace kestrel::testing {

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // When one string is a prefix of the other, `at` equals the shorter length, so that side shows
  // no bytes.
  auto around = [at](const std::string& bytes) {
    std::string hex;
    char digits[4];
    for (size_t i = at; i < bytes.size() && i < at + 8; ++i) {
      // Each byte takes two hex digits, a blank and the terminator, which just fits digits[4].
      std::snprintf(digits, sizeof digits, "%02X ", static_cast<uint8_t>(bytes[i]));
      hex += digits;
    }
    return hex;
  };
  return ::testing::AssertionFailure()
         << actual.size() << " bytes where " << expected.size()
         << " were expected; they first differ at offset " << at << ": " << around(actual)
         << "instead of " << around(expected);
}

}  // namespace kestrel::testing

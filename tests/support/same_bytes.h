// Byte-for-byte comparison of files and tape images, with a failure message
// that points at the first difference.
#ifndef KESTREL_TESTS_SUPPORT_SAME_BYTES_H_
#define KESTREL_TESTS_SUPPORT_SAME_BYTES_H_

#include <gtest/gtest.h>

#include <string>

namespace kestrel::testing {

// Compares byte strings; when they differ, says how and where rather than
// printing kilobytes of both.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_SAME_BYTES_H_

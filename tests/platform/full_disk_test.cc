// A disk that takes no byte, as Linux's /dev/full is.
#include <gtest/gtest.h>

#include "failure/failure.h"
#include "platform/byte_file.h"
#include "platform/directory.h"

namespace kestrel {
namespace {

TEST(FullDiskTest, StopsWithCode61) {
  ByteFile file = Directory::StartDirectory().CreateByteFile("/dev/full", 3100);
  file.WriteBytes("abc");
  try {
    file.Close();
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 61);
    EXPECT_EQ(failure.location(), 3103);
  }
}

}  // namespace
}  // namespace kestrel

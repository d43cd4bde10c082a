#include "platform/byte_file.h"

#include <gtest/gtest.h>

#include <string>

#include "failure/failure.h"
#include "platform/directory.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::TempDir;

class ByteFileTest : public ::testing::Test {
 protected:
  Directory Dir() { return Directory::Open(dir_.path()); }
  TempDir dir_;
};

// Pieces of every size, below and above the buffer's, arrive whole and in
// order, and a closed stream can be closed again.
TEST_F(ByteFileTest, PiecesArriveWholeAndInOrder) {
  std::string expected;
  ByteFile out = Dir().CreateByteFile("out.bin", 0);
  for (size_t size : {1u, 7u, 16383u, 16384u, 1u, 40000u, 0u, 3u}) {
    std::string piece;
    for (size_t i = 0; i < size; ++i) piece.push_back(static_cast<char>((i * 7 + size) % 251));
    out.WriteBytes(piece);
    expected += piece;
  }
  out.Close();
  out.Close();
  EXPECT_EQ(dir_.Read("out.bin"), expected);
}

TEST_F(ByteFileTest, CreateEmptiesAnExistingFile) {
  dir_.Write("t.tap", "old contents");
  ByteFile file = Dir().CreateByteFile("t.tap", 0);
  file.WriteBytes("new");
  file.Close();
  EXPECT_EQ(dir_.Read("t.tap"), "new");
}

TEST_F(ByteFileTest, ClosedStreamRefusesWork) {
  ByteFile file;
  EXPECT_THROW(file.WriteBytes("x"), Failure);
  file.Close();  // a stream never opened: nothing happens
}

}  // namespace
}  // namespace kestrel

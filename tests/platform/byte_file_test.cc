#include "platform/byte_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/directory.h"
#include "platform/failure.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::TempDir;

class ByteFileTest : public ::testing::Test {
 protected:
  Directory Dir() { return Directory::Open(dir_.path()); }
  TempDir dir_;
};

TEST_F(ByteFileTest, OpenCreatesAMissingFile) {
  ByteFile file = Dir().OpenByteFile("new.bin", 0);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.ReadBytes(4), "");
  file.Close();
  EXPECT_TRUE(dir_.Exists("new.bin"));
}

TEST_F(ByteFileTest, PositionedReadsAndWrites) {
  dir_.Write("f.bin", std::string(100, 'a'));
  ByteFile file = Dir().OpenByteFile("f.bin", 0);
  file.WriteBytes("0123456789");  // at position 0: overwrites, no truncation
  file.Seek(150);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.ReadBytes(1), "");
  file.Seek(99);
  EXPECT_EQ(file.ReadBytes(5), "a");
  EXPECT_EQ(file.position(), 100u);
  file.Seek(8);
  EXPECT_EQ(file.ReadBytes(4), "89aa");
  file.Seek(100);
  file.WriteBytes("xyz");
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.FileLength(), 103u);
  file.Close();
  file.Close();  // closing twice does nothing
  EXPECT_EQ(dir_.Read("f.bin"), "0123456789" + std::string(90, 'a') + "xyz");
}

TEST_F(ByteFileTest, LargeSequentialCopyKeepsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>(i * 7 % 251));
  dir_.Write("in.bin", bytes);
  ByteFile in = Dir().OpenByteFile("in.bin", 0);
  ByteFile out = Dir().CreateByteFile("out.bin", 0);
  while (!in.AtEnd()) {
    const int byte = in.ReadByte();
    out.WriteBytes(std::string(1, static_cast<char>(byte)));
  }
  out.Close();
  EXPECT_EQ(dir_.Read("out.bin"), bytes);
}

TEST_F(ByteFileTest, CreateEmptiesAnExistingFile) {
  dir_.Write("t.tap", "old contents");
  ByteFile file = Dir().CreateByteFile("t.tap", 0);
  file.WriteBytes("new");
  file.Close();
  EXPECT_EQ(dir_.Read("t.tap"), "new");
}

TEST_F(ByteFileTest, FullDiskStopsWithCode61) {
  ByteFile file = Dir().CreateByteFile("/dev/full", 3100);
  file.WriteBytes("abc");
  try {
    file.Close();
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 61);
    EXPECT_EQ(failure.location(), 3103);
  }
}

TEST_F(ByteFileTest, ClosedStreamRefusesWork) {
  ByteFile file;
  EXPECT_THROW(file.WriteBytes("x"), Failure);
  file.Close();  // a stream never opened: nothing happens
}

}  // namespace
}  // namespace kestrel

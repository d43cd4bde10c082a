// Writing a file aside and renaming it into place on Windows: a file changed
// in place keeps its attributes, a new one is made, and a file that exists
// is kept unless it may be replaced.
#include "platform/path_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::TempDir;

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

TEST(Win32PathFileTest, ChangedInPlaceKeepsItsAttributes) {
  TempDir dir;
  dir.Write("cart.mdr", "old bytes");
  const std::string path = dir.PathOf("cart.mdr");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  const DWORD before = Attributes(path);
  ASSERT_NE(before & FILE_ATTRIBUTE_SYSTEM, 0u) << "attributes are not kept here";

  ASSERT_EQ(WriteFileInPlace(path, "new bytes", true, AsideName::kFixed), 0);
  EXPECT_EQ(dir.Read("cart.mdr"), "new bytes");
  EXPECT_EQ(Attributes(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_FALSE(dir.Exists(".cart.mdr.kestrel-new"));

  // A new file is made, and one that is there is kept unless replaced.
  EXPECT_EQ(WriteFileInPlace(dir.PathOf("new.mdr"), "made", false, AsideName::kFixed), 0);
  EXPECT_EQ(dir.Read("new.mdr"), "made");
  EXPECT_EQ(WriteFileInPlace(dir.PathOf("new.mdr"), "again", false, AsideName::kFixed), EEXIST);
  EXPECT_EQ(dir.Read("new.mdr"), "made");
  EXPECT_FALSE(dir.Exists(".new.mdr.kestrel-new"));
}

TEST(Win32PathFileTest, NamedFromTheCurrentFolder) {
  TempDir dir;
  dir.Write("cart.mdr", "old bytes");
  char was[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, was), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
  const int changed = WriteFileInPlace("cart.mdr", "new bytes", true, AsideName::kFixed);
  const int made = WriteFileInPlace(".\\made.mdr", "made", false, AsideName::kFixed);
  SetCurrentDirectoryA(was);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(dir.Read("cart.mdr"), "new bytes");
  EXPECT_EQ(dir.Read("made.mdr"), "made");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"cart.mdr", "made.mdr"}));
}

}  // namespace
}  // namespace kestrel

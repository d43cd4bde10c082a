// The Win32 platform layer: the error codes of failed opens, the one run per
// folder, outputs that never follow reparse points, names in any case.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "platform/directory.h"
#include "platform/loaded_file.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::TempDir;

class Win32DirectoryTest : public ::testing::Test {
 protected:
  Directory Dir() { return Directory::Open(dir_.path()); }
  // The code a load of `name` fails with, 0 when it loads.
  int LoadCode(const std::string& name, uint64_t max_size = 1 << 20) {
    try {
      LoadFile(Dir(), name, 2100, max_size);
      return 0;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.location(), 2101);
      return failure.code();
    }
  }
  TempDir dir_;
};

TEST_F(Win32DirectoryTest, FailedLoadsHaveTheirCodes) {
  dir_.Write("cart.mdr", "bytes");
  std::filesystem::create_directory(dir_.PathOf("folder.mdr"));
  EXPECT_EQ(LoadCode("cart.mdr"), 0);
  EXPECT_EQ(LoadCode(dir_.PathOf("cart.mdr")), 0);  // a full path, as typed
  EXPECT_EQ(LoadCode("missing.mdr"), 53);
  EXPECT_EQ(LoadCode("nowhere/cart.mdr"), 76);
  EXPECT_EQ(LoadCode("folder.mdr"), 75);
  EXPECT_EQ(LoadCode("NUL"), 75);  // a device, not a file on a disk
  EXPECT_EQ(LoadCode("cart.mdr", 4), 7);
  EXPECT_EQ(LoadCode("cart.mdr", 5), 0);
}

TEST_F(Win32DirectoryTest, NamesMatchInAnyCase) {
  dir_.Write("CART.MDR", "image");
  const LoadedFile file = LoadFile(Dir(), "cart.mdr", 2100, 100);
  EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), "image");
  EXPECT_EQ(Dir().IdentityOf("Cart.Mdr"), file.identity);
  // A file created under another case of an existing name is that file.
  ByteFile out = Dir().CreateByteFile("cart.mdr", 3100);
  out.WriteBytes("new");
  out.Close();
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"CART.MDR"});
  EXPECT_EQ(dir_.Read("CART.MDR"), "new");
}

TEST_F(Win32DirectoryTest, OneRunPerFolderWithNoLockFileLeft) {
  {
    const Directory dir = Dir();
    const FolderLock first = dir.LockForRun(1315);
    try {
      const FolderLock second = Dir().LockForRun(1315);
      FAIL() << "a second run took the folder";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 75);
      EXPECT_EQ(failure.location(), 1315);
    }
    // The run itself still writes in its folder.
    ByteFile out = dir.CreateByteFile("catalog.txt", 2200);
    out.WriteBytes("x");
    out.Close();
  }
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"catalog.txt"});
  const FolderLock again = Dir().LockForRun(1315);  // released with the first
}

TEST_F(Win32DirectoryTest, OutputsNeverFollowReparsePoints) {
  dir_.Write("target.txt", "kept");
  const std::wstring link = std::filesystem::path(dir_.PathOf("catalog.txt")).wstring();
  const std::wstring target = std::filesystem::path(dir_.PathOf("target.txt")).wstring();
  // Making one needs developer mode or the privilege on Windows, and wine 8
  // reports success without making anything: the test runs where a link is
  // really there.
  CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "no symbolic link can be made here";
  }
  try {
    Dir().CreateByteFile("catalog.txt", 2200);
    FAIL() << "the link was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 75);
    EXPECT_EQ(failure.location(), 2201);
  }
  EXPECT_EQ(dir_.Read("target.txt"), "kept");
}

TEST_F(Win32DirectoryTest, FoldersMadeEnteredLeftAndRemovedWhole) {
  Directory dir = Dir();
  dir.MakeDirectory("tap&data", 1312);
  dir.Enter("TAP&DATA", 1313);
  ByteFile out = dir.CreateByteFile("FILE 1.txt", 2300);
  out.WriteBytes("data");
  out.Close();
  SetFileAttributesW(std::filesystem::path(dir_.PathOf("tap&data/FILE 1.txt")).wstring().c_str(),
                     FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(dir_.Read("tap&data/FILE 1.txt"), "data");
  try {
    dir.MakeDirectory("..\\tap&data", 1312);
    FAIL() << "an existing folder was made again";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 75);
  }
  dir.Leave(1314);
  dir.RemoveTree("tap&data");
  EXPECT_TRUE(dir_.List().empty());
  try {
    dir.Enter("tap&data", 1313);
    FAIL() << "a removed folder was entered";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 53);
  }
}

}  // namespace
}  // namespace kestrel

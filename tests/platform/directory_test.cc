/*
 * Tests the platform's directory layer against a real temporary folder: system errors mapped to
 * the program's failure codes, names matched without regard to case, the codes that failed opens
 * carry, and the work-directory commands. Each fixture test opens a fresh Directory over its own
 * TempDir and checks the outcome through TempDir's plain reads and listings, so results are judged
 * on the disk itself. FailureCode turns a thrown Failure into its code, so one EXPECT_EQ can
 * compare codes.
 */
#include "platform/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "failure/failure.h"
#include "platform/loaded_file.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::TempDir;

// Runs the action and gives the code of the Failure it throws, or 0 when it throws none; other
// exceptions are not caught.
int FailureCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code();
  }
  return 0;
}

TEST(ErrorCodeTest, SystemErrorsMapToTheProgramsCodes) {
  EXPECT_EQ(ErrorCodeForErrno(ENOENT), 53);
  EXPECT_EQ(ErrorCodeForErrno(EACCES), 75);
  EXPECT_EQ(ErrorCodeForErrno(ENOSPC), 61);
  EXPECT_EQ(ErrorCodeForErrno(ENOTDIR), 76);
  EXPECT_EQ(ErrorCodeForErrno(EMFILE), 67);
  EXPECT_EQ(ErrorCodeForErrno(EROFS), 70);
  EXPECT_EQ(ErrorCodeForErrno(EIO), 51);
}

class DirectoryTest : public ::testing::Test {
 protected:
  Directory Dir() { return Directory::Open(dir_.path()); }
  TempDir dir_;
};

TEST_F(DirectoryTest, NamesMatchWithoutRegardToCase) {
  dir_.Write("GAMES.MDR", "image");
  const Directory dir = Dir();
  // Resolve gives the name as it is stored, so LoadFile by the lower-case name reads the five
  // bytes of "image".
  EXPECT_EQ(dir.Resolve("games.mdr"), "GAMES.MDR");
  const LoadedFile image = LoadFile(dir, "games.mdr", 0, 100);
  EXPECT_EQ(image.bytes.size(), 5u);

  // Creating a file whose name exists in another case reuses that file.
  dir_.Write("Catalog.TXT", "old");
  ByteFile file = dir.CreateByteFile("catalog.txt", 0);
  file.WriteBytes("new");
  file.Close();
  // Still two entries: the write went into Catalog.TXT instead of making a second file named
  // catalog.txt.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"Catalog.TXT", "GAMES.MDR"}));
  EXPECT_EQ(dir_.Read("Catalog.TXT"), "new");
}

TEST_F(DirectoryTest, OpeningFailuresHaveTheirCodes) {
  const Directory dir = Dir();
  EXPECT_EQ(FailureCode([&] { LoadFile(dir, "missing.mdr", 0, 100); }), 53);
  // A path through a folder that does not exist gives 76, not the 53 of a missing file in a folder
  // that does.
  EXPECT_EQ(FailureCode([&] { LoadFile(dir, "nowhere/x.mdr", 0, 100); }), 76);
  ::mkdir(dir_.PathOf("folder.mdr").c_str(), 0755);
  // A folder opened as a file and the device file below are both refused with 75.
  EXPECT_EQ(FailureCode([&] { LoadFile(dir, "folder.mdr", 0, 100); }), 75);
  EXPECT_EQ(FailureCode([&] { LoadFile(dir, "/dev/null", 0, 100); }), 75);
  EXPECT_EQ(FailureCode([&] { dir.CreateByteFile("", 0); }), 64);
  // After the failed load above, the missing name is still absent.
  EXPECT_FALSE(dir_.Exists("missing.mdr"));  // reading never creates
}

TEST_F(DirectoryTest, WorkDirectoryCommands) {
  Directory dir = Dir();
  dir.MakeDirectory("tap&data", 0);
  // Making a folder that already exists is refused with 75.
  EXPECT_EQ(FailureCode([&] { dir.MakeDirectory("tap&data", 0); }), 75);
  // Enter moves later creations into the subfolder until Leave, so "inner" lands inside it and
  // "outer" beside it.
  dir.Enter("tap&data", 0);
  dir.CreateByteFile("inner", 0).Close();
  dir.Leave(0);
  dir.CreateByteFile("outer", 0).Close();
  EXPECT_TRUE(dir_.Exists("tap&data/inner"));
  EXPECT_TRUE(dir_.Exists("outer"));
  dir.RemoveTree("tap&data");
  EXPECT_FALSE(dir_.Exists("tap&data"));
  dir.RemoveTree("tap&data");  // nothing there: nothing happens
}

TEST_F(DirectoryTest, RemovingTheWorkDirectoryNeverFollowsALink) {
  TempDir outside;
  outside.Write("precious", "keep");
  ::symlink(outside.path().c_str(), dir_.PathOf("tap&data").c_str());
  Dir().RemoveTree("tap&data");
  EXPECT_FALSE(dir_.Exists("tap&data"));
  EXPECT_EQ(outside.Read("precious"), "keep");

  // A link inside the work directory is removed, its target left alone.
  ::mkdir(dir_.PathOf("tap&data").c_str(), 0755);
  ::symlink(outside.path().c_str(), dir_.PathOf("tap&data/link").c_str());
  Dir().RemoveTree("tap&data");
  EXPECT_FALSE(dir_.Exists("tap&data"));
  EXPECT_EQ(outside.Read("precious"), "keep");
}

}  // namespace
}  // namespace kestrel

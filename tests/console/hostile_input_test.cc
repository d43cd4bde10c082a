// What the program does with images and names that are not what it expects:
// write-protected images, folders, devices, pipes, names with commas, quotes
// and path separators. Nothing may hang, and nothing may be written except
// the program's own outputs beside the start folder's image.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::RunInFolder;
using testing::TempDir;

std::string Image() {
  return CartridgeBuilder("hostile").AddFile("code", CodeFile(32768, "abc")).Build();
}

int Code(const testing::RunOutcome& outcome) {
  return outcome.failure ? outcome.failure->code() : 0;
}

TEST(HostileInputTest, WriteProtectedImageIsReadAndLeftAlone) {
  TempDir dir;
  dir.Write("cart.mdr", Image());
  ::chmod(dir.PathOf("cart.mdr").c_str(), 0444);
  std::optional<testing::RunOutcome> outcome;
  {
    // Immutable for root too: any attempt to open it for writing fails.
    testing::LockedPath locked(dir.PathOf("cart.mdr"));
    outcome = RunInFolder(dir.path(), "3\ncart\n\n");
  }
  EXPECT_EQ(Code(*outcome), 0);
  EXPECT_EQ(dir.Read("cart.mdr"), Image());
  EXPECT_TRUE(dir.Exists("tap&data/tap 1.tap"));
}

TEST(HostileInputTest, ImagesThatAreNotFilesAreRefused) {
  TempDir dir;
  ::mkdir(dir.PathOf("folder.mdr").c_str(), 0755);
  ::symlink("/dev/zero", dir.PathOf("device.mdr").c_str());
  ::mkfifo(dir.PathOf("pipe.mdr").c_str(), 0644);
  dir.Write("catalog.txt", "earlier");
  for (const char* name : {"folder", "device", "pipe"}) {
    const auto outcome = RunInFolder(dir.path(), std::string("1\n") + name + "\n\n");
    EXPECT_EQ(Code(outcome), 75) << name;
    EXPECT_EQ(dir.Read("catalog.txt"), "earlier") << name;
    EXPECT_FALSE(dir.Exists("tap&data")) << name;
  }
}

TEST(HostileInputTest, TypedNamesAreUsedAsTyped) {
  TempDir start;
  TempDir elsewhere;
  ::mkdir(start.PathOf("sub").c_str(), 0755);
  start.Write("sub/cart.mdr", Image());
  start.Write("a,b.mdr", Image());
  start.Write("a.mdr", CartridgeBuilder("plain a").Build());
  elsewhere.Write("far.mdr", Image());

  struct Case {
    std::string typed;
    std::string first_line;
  };
  const Case cases[] = {
      {"sub/cart", "NAME CARTRIDGE: *hostile   *"},
      {"a,b", "NAME CARTRIDGE: *plain a   *"},  // cut at the comma
      {"\"a,b\"", "NAME CARTRIDGE: *hostile   *"},
      {elsewhere.PathOf("far"), "NAME CARTRIDGE: *hostile   *"},
  };
  for (const Case& c : cases) {
    const auto outcome = RunInFolder(start.path(), "2\n" + c.typed + "\n\n");
    EXPECT_EQ(Code(outcome), 0) << c.typed;
    const std::string catalogue = start.Read("catalog.txt");
    EXPECT_EQ(catalogue.substr(0, catalogue.find('\r')), c.first_line) << c.typed;
  }
  // The outputs are made beside the start folder's files only.
  EXPECT_EQ(start.List(), (std::vector<std::string>{"a,b.mdr", "a.mdr", "catalog.txt", "sub",
                                                    "tap&data", "tape.tap"}));
  EXPECT_EQ(start.List("sub"), std::vector<std::string>{"cart.mdr"});
  EXPECT_EQ(elsewhere.List(), std::vector<std::string>{"far.mdr"});

  const auto missing_folder = RunInFolder(start.path(), "1\nnowhere/cart\n");
  EXPECT_EQ(Code(missing_folder), 76);
}

}  // namespace
}  // namespace kestrel

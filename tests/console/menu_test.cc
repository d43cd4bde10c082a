// The dialogue up to the scan: the menu and information screens cell for
// cell, the choices, the name prompt and the failures before the scan.
#include "console/menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "support/menu_rows.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::kMenuRows;
using testing::RunInFolder;
using testing::TempDir;

// Choice x ends the run at once. Rows 0 to 17 must match kMenuRows, the echoed x is on row 18 and
// the rows below are blank, and the folder stays empty.
TEST(MenuTest, MenuScreenRowByRowInLightGreenOnBlack) {
  TempDir dir;
  const auto outcome = RunInFolder(dir.path(), "x\n");
  ASSERT_FALSE(outcome.failure);
  std::vector<std::string> rows = outcome.Rows();
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 18), kMenuRows);
  EXPECT_EQ(rows[18], "x");  // the typed choice on the input row
  for (int r = 19; r < 25; ++r) EXPECT_EQ(rows[r], "") << r;
  // Every one of the 25 x 80 cells, blank or not, must be colour 10 on 0. ASSERT stops at the
  // first wrong cell instead of reporting up to 2000 failures.
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(outcome.screen->At(r, c).foreground, 10) << r << "," << c;
      ASSERT_EQ(outcome.screen->At(r, c).background, 0) << r << "," << c;
    }
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(MenuTest, InformationScreenThenBackToTheMenu) {
  TempDir dir;
  // The cursor at column 12 sits just after the 12 characters of " press a key", because the input
  // ran out while the run waited there.
  auto outcome = RunInFolder(dir.path(), "4\n");  // the input ends at " press a key"
  EXPECT_EQ(outcome.Row(0), "");
  EXPECT_EQ(outcome.Row(1), "author: the KESTREL developers");
  EXPECT_EQ(outcome.Row(2), "contact: see README.md of the KESTREL project");
  EXPECT_EQ(outcome.Row(3), "download page: the KESTREL project repository");
  EXPECT_EQ(outcome.Row(4), "");
  EXPECT_EQ(outcome.Row(5), " press a key");
  EXPECT_EQ(outcome.screen->row(), 5);
  EXPECT_EQ(outcome.screen->column(), 12);

  // Any line answers the key prompt, and the menu is then drawn again, as row 11 shows.
  outcome = RunInFolder(dir.path(), "4\nanything\n");
  EXPECT_EQ(outcome.Row(11), "1-cartridge catalogue");
  EXPECT_TRUE(dir.List().empty());
}

// None of these lines is a valid choice; "1 2" and "1 " show that text after the digit spoils it.
// Each one redraws the menu, and the tap&data folder made beforehand is removed along with its
// file.
TEST(MenuTest, OtherTextsRedrawTheMenuAndRemoveTheWorkDirectory) {
  for (const char* keys : {"5\n", "\n", "xx\n", "1 2\n", "1 \n", "a\n"}) {
    TempDir dir;
    ::mkdir(dir.PathOf("tap&data").c_str(), 0755);
    dir.Write("tap&data/FILE 1.txt", "old");
    const auto outcome = RunInFolder(dir.path(), keys);
    EXPECT_FALSE(outcome.failure) << keys;
    EXPECT_EQ(outcome.Row(11), "1-cartridge catalogue") << keys;
    EXPECT_EQ(outcome.Row(18), "") << keys;  // redrawn after the choice was typed
    EXPECT_TRUE(dir.List().empty()) << keys;
  }
}

TEST(MenuTest, XAndCapitalXEnd) {
  for (const char* keys : {"x\n1\n", "X\n1\n"}) {
    TempDir dir;
    const auto outcome = RunInFolder(dir.path(), keys);
    EXPECT_FALSE(outcome.failure);
    // std::string(keys, 1) is the first character only, so row 18 holds just x or X.
    EXPECT_EQ(outcome.Row(18), std::string(keys, 1)) << keys;
    EXPECT_EQ(outcome.Row(19), "") << "the menu's input was not read again";
  }
}

TEST(MenuTest, NamePromptRepeatsOnEmptyLines) {
  TempDir dir;
  // Only the first item, "1", of the choice line counts. The empty and blank lines that follow
  // each bring the name prompt back instead of starting a scan.
  const auto outcome = RunInFolder(dir.path(), "1,ignored\n\n   \n");
  EXPECT_EQ(outcome.Row(0), "name microdrive cartridge? (name only,no extention)");
  EXPECT_EQ(outcome.Row(1), "");
  EXPECT_EQ(outcome.screen->row(), 0) << "the screen was cleared for the next prompt";
}

TEST(MenuTest, MissingImageStopsWith53AndCreatesNothing) {
  TempDir dir;
  dir.Write("catalog.txt", "earlier catalogue");
  const auto outcome = RunInFolder(dir.path(), "1\ncart\n");
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->code(), 53);
  // The typed name is echoed straight after the prompt, and the error is drawn on row 2 in colour
  // 7, not the menu's green.
  EXPECT_EQ(outcome.Row(0), "name microdrive cartridge? (name only,no extention)cart");
  EXPECT_EQ(outcome.Row(1), "");
  EXPECT_EQ(outcome.Row(2), "Error 53  at pgm-ctr: 2101");
  EXPECT_EQ(outcome.screen->At(2, 0).foreground, 7);
  // A missing image creates no work folder or output, and the earlier catalogue keeps its text.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"catalog.txt"});
  EXPECT_EQ(dir.Read("catalog.txt"), "earlier catalogue");
}

TEST(MenuTest, NameIsUsedAsTypedWithMdrAppended) {
  TempDir dir;
  dir.Write("games.mdr.mdr", "");
  dir.Write("a b.mdr", "");
  // The typed text gets ".mdr" appended without removing an existing extension, quotes keep the
  // blank, and the comma cuts "A B,x" down to its first item. Every case reads an empty image, so
  // its catalogue is only the header with nothing between the asterisks.
  for (const char* keys : {"1\ngames.mdr\n\n", "1\n\"a b\"\n\n", "1\nA B,x\n\n"}) {
    const auto outcome = RunInFolder(dir.path(), keys);
    EXPECT_FALSE(outcome.failure) << keys;
    EXPECT_EQ(dir.Read("catalog.txt"), "NAME CARTRIDGE: **\r\n\r\n") << keys;
  }
}

TEST(MenuTest, WorkDirectoryThatCannotBeMadeStopsTheRun) {
  TempDir dir;
  dir.Write("cart.mdr", "");
  dir.Write("catalog.txt", "old");
  std::optional<testing::RunOutcome> outcome;
  {
    // The folder is locked while the run works, so the work folder cannot be made. The run must
    // stop with code 75 at location 1312 and add nothing.
    testing::LockedPath locked(dir.path());
    outcome = RunInFolder(dir.path(), "1\ncart\n\n");
  }
  ASSERT_TRUE(outcome->failure);
  EXPECT_EQ(outcome->failure->code(), 75);
  EXPECT_EQ(outcome->failure->location(), 1312);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"cart.mdr", "catalog.txt"}));
}

TEST(MenuTest, ChoiceOneLeavesTapeTapAlone) {
  TempDir dir;
  dir.Write("cart.mdr", "");
  dir.Write("tape.tap", "earlier tape");
  RunInFolder(dir.path(), "1\ncart\n\n");
  EXPECT_EQ(dir.Read("tape.tap"), "earlier tape");

  // Choice 2 writes tape.tap anew from an empty image, so the earlier contents are replaced by
  // nothing.
  RunInFolder(dir.path(), "2\ncart\n\n");
  EXPECT_EQ(dir.Read("tape.tap"), "") << "a new run's tape holds only its own blocks";
}

}  // namespace
}  // namespace kestrel

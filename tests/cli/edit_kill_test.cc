// An edit of a large image killed at every stage of its run: "kestrel add"
// into a cartridge of 8 MB, its writing long enough to be caught
// partway, ended by SIGKILL after delays spread over the time a whole run
// takes. After every kill the image is the old one or the edited one byte for
// byte, never a mix of the two; the only other thing the run may leave is
// the hidden file written aside (beside the old image), which the next run
// replaces when it finishes the edit.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "cartridge/cartridge_edit.h"
#include "support/cli_process.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::CliOutcome;
using testing::RunCli;
using testing::TempDir;

constexpr char kAside[] = ".cart.mdr.kestrel-new";

// 15,000 blank sectors (8,145,001 bytes with the write-protect byte), their
// numbers counting down from 250 again and again.
std::string LargeImage() {
  const std::string blank = FormattedCartridge("large", 250);
  const std::string sectors = blank.substr(0, blank.size() - 1);
  std::string image;
  image.reserve(60 * sectors.size() + 1);
  for (int i = 0; i < 60; ++i) image += sectors;
  image.push_back('\0');
  return image;
}

// A tape of two files whose bytes all differ from their neighbours'.
std::string Tape() {
  std::string code(20000, '\0');
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<char>(i * 7 + i / 256);
  return testing::TapeOf(3, "code", code, 32768, 0) +
         testing::TapeOf(4, "data", std::string(1500, 'd'), 0, 0);
}

TEST(CliEditKilledTest, ImageIsOldOrEditedAfterEveryKill) {
  constexpr int kRuns = 100;
  TempDir dir;
  const std::string old_image = LargeImage();
  dir.Write("files.tap", Tape());

  // The edited image, from a run to its end on a copy; how long that run
  // takes spreads the kills over it (no time is held against the program).
  dir.Write("copy.mdr", old_image);
  const auto start = std::chrono::steady_clock::now();
  const CliOutcome whole = RunCli(dir.path(), {"add", "copy.mdr", "files.tap"});
  const auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_EQ(whole.exit_status, 0) << whole.err;
  const std::string edited = dir.Read("copy.mdr");
  ASSERT_EQ(edited.size(), old_image.size());
  ASSERT_NE(edited, old_image);

  const std::set<std::string> allowed = {"cart.mdr", "copy.mdr", "files.tap", kAside};
  for (int run = 0; run < kRuns; ++run) {
    // From the start to a little past the time a whole run takes.
    const auto delay = whole_run * (run + 1) / (kRuns - 10);
    SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(delay.count()) +
                 " us");
    dir.Write("cart.mdr", old_image);
    const pid_t pid = testing::StartCli(dir.path(), {"add", "cart.mdr", "files.tap"});
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    const int status = testing::WaitCli(pid);

    const std::string after = dir.Read("cart.mdr");
    const bool unchanged = after == old_image;
    ASSERT_TRUE(unchanged || after == edited) << "neither the old image nor the edited one: "
                                              << testing::SameBytes(after, edited).message();
    if (status == 0) {
      EXPECT_FALSE(unchanged) << "a run that ended well left the image as it was";
    }
    for (const std::string& name : dir.List()) EXPECT_TRUE(allowed.contains(name)) << name;
    if (!unchanged || !dir.Exists(kAside)) continue;

    // The next run writes the edit over what the killed one left aside.
    const CliOutcome next = RunCli(dir.path(), {"add", "cart.mdr", "files.tap"});
    ASSERT_EQ(next.exit_status, 0) << next.err;
    ASSERT_TRUE(testing::SameBytes(dir.Read("cart.mdr"), edited));
    EXPECT_FALSE(dir.Exists(kAside));
  }
}

}  // namespace
}  // namespace kestrel

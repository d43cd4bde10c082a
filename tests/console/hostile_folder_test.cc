// A folder that works against the program: the image rewritten while runs
// read it, the image that is one of the outputs, outputs that are links to
// files elsewhere, two runs at once, an image far too big. The user's files
// are never harmed, and every refusal is the failure stop with its code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::RunInFolder;
using testing::RunKestrel;
using testing::RunOutcome;
using testing::ScreenText;
using testing::TempDir;

std::string Cartridge() {
  return CartridgeBuilder("cart")
      .AddFile("prog", ProgramFile(std::string(1500, '\x0D'), 10))
      .AddFile("notes", DataFile(std::string(3000, 'n')))
      .Build();
}

// The failure code a run in `folder` ended with, 0 for none.
int FailureCodeOf(const RunOutcome& outcome) {
  return outcome.failure ? outcome.failure->code() : 0;
}

TEST(HostileFolderTest, ImageRewrittenDuringRunsNeverKillsTheProgram) {
  TempDir dir;
  const std::string image = Cartridge();
  dir.Write("cart.mdr", image);
  std::atomic<bool> done{false};
  // Rewrites the image as cp does: emptied, then written again.
  std::thread rewriter([&] {
    while (!done.load()) {
      const int fd = ::open(dir.PathOf("cart.mdr").c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) continue;
      for (size_t at = 0; at < image.size(); at += 4096) {
        const size_t n = std::min<size_t>(4096, image.size() - at);
        if (::write(fd, image.data() + at, n) < 0) break;
      }
      ::close(fd);
    }
  });
  int deaths = 0;
  for (int run = 0; run < 500; ++run) {
    const auto outcome = RunKestrel(dir.path(), "3\ncart\n\n");
    if (outcome.exit_status >= 128 || outcome.exit_status < 0) ++deaths;
  }
  done.store(true);
  rewriter.join();
  EXPECT_EQ(deaths, 0);
}

TEST(HostileFolderTest, ImageThatIsAnOutputIsRefusedAndKept) {
  const std::string image = Cartridge();
  struct Case {
    std::string what;
    std::string choice;
    std::string output;
    bool symbolic;  // the image a link to the output, else both names of one file
  };
  const Case cases[] = {
      {"image hard-linked as catalog.txt", "1", "catalog.txt", false},
      {"image hard-linked as tape.tap", "2", "tape.tap", false},
      {"image a link to tape.tap", "3", "tape.tap", true},
      {"image a link to catalog.txt", "3", "catalog.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.output, image);
    const int linked = c.symbolic
                           ? ::symlink(c.output.c_str(), dir.PathOf("x.mdr").c_str())
                           : ::link(dir.PathOf(c.output).c_str(), dir.PathOf("x.mdr").c_str());
    ASSERT_EQ(linked, 0);
    const RunOutcome outcome = RunInFolder(dir.path(), c.choice + "\nx\n\n");
    EXPECT_EQ(FailureCodeOf(outcome), 75) << ScreenText(outcome);
    EXPECT_EQ(dir.Read(c.output), image);
    std::vector<std::string> expected = {c.output, "x.mdr"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected);  // nothing created
  }
}

TEST(HostileFolderTest, OutputsNeverFollowLinks) {
  for (const std::string output : {"catalog.txt", "tape.tap"}) {
    SCOPED_TRACE(output);
    TempDir elsewhere;
    elsewhere.Write("victim", "precious");
    TempDir dir;
    dir.Write("cart.mdr", Cartridge());
    ASSERT_EQ(::symlink(elsewhere.PathOf("victim").c_str(), dir.PathOf(output).c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.PathOf("new").c_str(),
                        dir.PathOf(output == "tape.tap" ? "catalog.txt" : "tape.tap").c_str()),
              0);
    const RunOutcome outcome = RunInFolder(dir.path(), "3\ncart\n\n");
    EXPECT_EQ(FailureCodeOf(outcome), 75) << ScreenText(outcome);
    EXPECT_EQ(elsewhere.Read("victim"), "precious");
    EXPECT_EQ(elsewhere.List(), std::vector<std::string>{"victim"});
  }
}

TEST(HostileFolderTest, ImageOverSixteenMebibytesIsRefusedBeforeAnythingIsMade) {
  TempDir dir;
  const int fd = ::open(dir.PathOf("huge.mdr").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 16 * 1024 * 1024 + 1), 0);  // sparse: no disk used
  ::close(fd);
  const RunOutcome outcome = RunInFolder(dir.path(), "2\nhuge\n");
  EXPECT_EQ(FailureCodeOf(outcome), 7) << ScreenText(outcome);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"huge.mdr"});
}

// A run of the built program in `folder` that waits at the menu until its
// input is written and closed.
class WaitingRun {
 public:
  explicit WaitingRun(const std::string& folder) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      ::execl(KESTREL_BINARY, KESTREL_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  // Waits until the menu has been shown: the folder is then taken.
  bool AwaitMenu() {
    std::string seen;
    char buffer[4096];
    while (seen.find("x to exit") == std::string::npos) {
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Types `keys`, ends the input and gives the exit status and output.
  testing::ProcessOutcome Finish(const std::string& keys) {
    testing::ProcessOutcome outcome;
    if (::write(input_, keys.data(), keys.size()) < 0) return outcome;
    ::close(input_);
    input_ = -1;
    outcome.output = testing::ReadAll(output_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
  }
  ~WaitingRun() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

TEST(HostileFolderTest, OneRunPerFolder) {
  TempDir dir;
  dir.Write("cart.mdr", Cartridge());
  WaitingRun first(dir.path());
  ASSERT_TRUE(first.AwaitMenu());
  dir.Write("catalog.txt", "an earlier catalogue");

  // A second run in the same folder stops at once and touches nothing.
  const auto second = RunKestrel(dir.path(), "2\ncart\n\n");
  EXPECT_EQ(second.exit_status, 1);
  EXPECT_NE(second.output.find("Error 75 "), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("DONE!"), std::string::npos);
  EXPECT_EQ(dir.Read("catalog.txt"), "an earlier catalogue");
  EXPECT_FALSE(dir.Exists("tape.tap"));

  // A run in another folder does not wait for it.
  TempDir other;
  other.Write("cart.mdr", Cartridge());
  const auto elsewhere = RunKestrel(other.path(), "1\ncart\n\n");
  EXPECT_EQ(elsewhere.exit_status, 0);
  EXPECT_NE(elsewhere.output.find("DONE!"), std::string::npos);

  const auto finished = first.Finish("2\ncart\n\n");
  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_NE(finished.output.find("DONE!"), std::string::npos) << finished.output;
  EXPECT_TRUE(dir.Exists("tap&data/tap 2.tap"));
}

}  // namespace
}  // namespace kestrel

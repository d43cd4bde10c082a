// The command line as a whole: usage errors, help and version, and the
// installed tool with its manual page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using testing::CliOutcome;
using testing::RunCli;
using testing::TempDir;

// One command line that must be rejected, with the exact text expected as the first line of
// standard error.
struct UsageCase {
  std::vector<std::string> args;
  std::string reason;  // the first line on standard error
};

class CommandLineUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Each case runs in a folder holding a valid cartridge, so a parse that wrongly went on to work
// would leave files behind. The test requires status 2, nothing on standard output, the reason
// followed by the usage text, and the folder left unchanged.
TEST_P(CommandLineUsageTest, ExitsWithTwoAShortUsageAndNothingDone) {
  TempDir dir;
  dir.Write("games.mdr", CartridgeBuilder("games").AddFile("code", CodeFile(0, "x")).Build());
  const CliOutcome run = RunCli(dir.path(), GetParam().args);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  // The reason must be followed directly by a newline and "usage: kestrel ", so it is the whole
  // first line and the usage text comes straight after it.
  EXPECT_TRUE(run.err.starts_with(GetParam().reason + "\nusage: kestrel ")) << run.err;
  // This is the same convert synopsis, with its seven-space indent, that the manual page test
  // looks for in the rendered page.
  EXPECT_NE(run.err.find("\n       kestrel convert [--strip-syntax] [--view [--border]] [--tzx] "
                         "[-o DIR] [-j N] CART.mdr...\n"),
            std::string::npos)
      << run.err;
  // Only the cartridge written by the test may remain; a rejected command must create nothing.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"games.mdr"});
}

// A non-number for -j ("many") gets the same range message as 0, and "check" without a cartridge
// fails the same way as "convert" with none.
INSTANTIATE_TEST_SUITE_P(
    Errors, CommandLineUsageTest,
    ::testing::Values(
        UsageCase{{"--bogus"}, "kestrel: not a command or option: --bogus"},
        UsageCase{{"games.mdr"}, "kestrel: not a command or option: games.mdr"},
        UsageCase{{"convert"}, "kestrel: CART.mdr is required"},
        UsageCase{{"convert", "--bogus", "games.mdr"},
                  "kestrel: The following argument was not expected: --bogus"},
        UsageCase{{"convert", "-j", "0", "games.mdr"},
                  "kestrel: --jobs: Value 0 not in range 1 to 1024"},
        UsageCase{{"catalog", "-j", "many", "games.mdr"},
                  "kestrel: --jobs: Value many not in range 1 to 1024"},
        UsageCase{{"convert", "games.mdr", "-o"}, "kestrel: --output: 1 required DIR missing"},
        UsageCase{{"convert", "--border", "games.mdr"}, "kestrel: --border requires --view"},
        UsageCase{{"check", "--json"}, "kestrel: CART.mdr is required"}));

// Version and help both go to standard output with status 0 and write nothing in the working
// folder.
TEST(CommandLineTest, VersionAndHelp) {
  TempDir dir;
  const CliOutcome version = RunCli(dir.path(), {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, std::string("kestrel ") + KESTREL_VERSION + "\n");
  const CliOutcome help = RunCli(dir.path(), {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  // Each command must start its own line with a two-space indent in the top-level help.
  for (const char* command : {"\n  convert ", "\n  catalog ", "\n  check "}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command << " in " << help.out;
  }
  const CliOutcome convert_help = RunCli(dir.path(), {"convert", "--help"});
  EXPECT_EQ(convert_help.exit_status, 0);
  EXPECT_NE(convert_help.out.find("--strip-syntax"), std::string::npos) << convert_help.out;
  EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

// Runs a shell command; its standard output, and its exit status in `status`.
std::string Shell(const std::string& command, int& status) {
  // If popen fails, the output stays empty and `status` is left as the caller set it; every caller
  // sets -1 first, so that case reads as a failure.
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // Reads until fread returns 0, which covers both end of output and a read error.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int raw = ::pclose(pipe);
  // A shell that ended by a signal, and so did not exit normally, is reported as -1.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

bool Have(const std::string& tool) {
  int status = -1;
  // The output is discarded; the tool counts as present only if the shell's `command -v` succeeds.
  Shell("command -v " + tool + " >/dev/null 2>&1", status);
  return status == 0;
}

TEST(CommandLineTest, InstallPutsTheToolAndItsManualPage) {
  // The build folder is taken to be the folder that holds the built binary, and that folder is
  // installed into a fresh temporary prefix.
  const std::string build = std::filesystem::path(KESTREL_BINARY).parent_path().string();
  TempDir prefix;
  int status = -1;
  const std::string log =
      Shell("cmake --install '" + build + "' --prefix '" + prefix.path() + "' 2>&1", status);
  // The remaining checks read files from the prefix, so a failed install stops the test here and
  // shows the install log.
  ASSERT_EQ(status, 0) << log;
  // Runs the installed copy, not the built one, to show that the install put a working program in
  // bin.
  const std::string version = Shell("'" + prefix.PathOf("bin/kestrel") + "' --version", status);
  EXPECT_EQ(version, std::string("kestrel ") + KESTREL_VERSION + "\n");
  const std::string page = prefix.PathOf("share/man/man1/kestrel.1");
  ASSERT_TRUE(prefix.Exists("share/man/man1/kestrel.1")) << log;

  // The page names the version it documents.
  EXPECT_NE(prefix.Read("share/man/man1/kestrel.1")
                .find(std::string("\"kestrel ") + KESTREL_VERSION + "\""),
            std::string::npos);
  std::string rendered;
  // `man -l` with MANWIDTH fixed at 80 gives stable line breaks. Without man, groff output goes
  // through `col -b` to remove overstrike bold. With neither tool, the version checks above still
  // count, but the rendering checks are skipped.
  if (Have("man")) {
    rendered = Shell("MANWIDTH=80 man -l '" + page + "' 2>&1", status);
  } else if (Have("groff")) {
    rendered = Shell("groff -man -Tutf8 '" + page + "' 2>&1 | col -b", status);
  } else {
    GTEST_SKIP() << "neither man (man-db) nor groff is installed: the page cannot be rendered";
  }
  EXPECT_EQ(status, 0) << rendered;
  for (const char* part : {"NAME", "SYNOPSIS", "THE INTERACTIVE PROGRAM", "COMMANDS",
                           "THE CHECK REPORT", "EXIT STATUS", "EXAMPLES",
                           "kestrel convert [--strip-syntax] [--view [--border]] [--tzx]"}) {
    EXPECT_NE(rendered.find(part), std::string::npos) << part << " in\n" << rendered;
  }
  if (Have("groff")) {
    // `-ww` turns on all groff warnings and `-z` discards the formatted output, so anything
    // printed is a warning, and any warning fails the test.
    const std::string warnings = Shell("groff -man -Tutf8 -ww -z '" + page + "' 2>&1", status);
    EXPECT_EQ(warnings, "");
  }
}

}  // namespace
}  // namespace kestrel

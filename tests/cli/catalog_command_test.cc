// "kestrel catalog" through the built program: the interactive catalogue's
// lines on standard output, several headed by their image's name in the
// order given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/cli_process.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

// The BASIC line 10 STOP.
const std::string kStopLine("\x00\x0A\x02\x00\xE2\x0D", 6);

using testing::CliOutcome;
using testing::RunCli;
using testing::RunInFolder;
using testing::TempDir;

// Files of several kinds with header fields of every size, scattered.
std::string KindsImage() {
  return CartridgeBuilder("kinds")
      .AddFile("run", ProgramFile(kStopLine, 10))
      .AddFile("screen", CodeFile(16384, std::string(6912, 'S')))
      .AddFile("nums", NumberArrayFile('n', {1, 2.5, -3}))
      .AddFile("text", DataFile("Hello\r"))
      .AddFile("noauto", ProgramFile(kStopLine, 40000))
      .Scramble(11)
      .Build();
}

// The interactive choice 1's "catalog.txt" with its lines ended by line feeds.
std::string InteractiveCatalogue(const std::string& image) {
  TempDir dir;
  dir.Write("cart.mdr", image);
  EXPECT_FALSE(RunInFolder(dir.path(), "1\ncart\n\n").failure);
  std::string catalogue = dir.Read("catalog.txt");
  for (size_t at; (at = catalogue.find("\r\n")) != std::string::npos;) catalogue.erase(at, 1);
  return catalogue;
}

TEST(CliCatalogTest, OneImageGivesTheInteractiveCatalogueAlone) {
  TempDir dir;
  dir.Write("kinds.mdr", KindsImage());
  const CliOutcome run = RunCli(dir.path(), {"catalog", "kinds.mdr"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, InteractiveCatalogue(KindsImage()));
  EXPECT_NE(run.out.find(":program: *noauto    *\n              lenght data block: 6\n             "
                         " autostart: 40000(NO AUTOSTART)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "kestrel: 1 cartridge, 5 files, 0 failed\n");
  // Nothing is written beside the image.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"kinds.mdr"});
}

TEST(CliCatalogTest, SeveralAreHeadedByTheirNamesInTheOrderGiven) {
  TempDir dir;
  const std::string blank = CartridgeBuilder("blank").Build();
  dir.Write("kinds.mdr", KindsImage());
  dir.Write("blank.mdr", blank);
  dir.Write("short.mdr", blank.substr(0, 600));
  for (const char* jobs : {"1", "2"}) {
    const CliOutcome run = RunCli(
        dir.path(), {"catalog", "-j", jobs, "kinds.mdr", "missing.mdr", "short.mdr", "blank.mdr"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "==> kinds.mdr <==\n" + InteractiveCatalogue(KindsImage()) +
                           "\n==> blank.mdr <==\n" + InteractiveCatalogue(blank));
    EXPECT_EQ(run.err,
              "missing.mdr: no such file\n"
              "short.mdr: not a cartridge image (600 bytes; an image is whole sectors of 543 "
              "bytes and one more byte)\n"
              "kestrel: 4 cartridges, 5 files, 2 failed\n");
  }
}

}  // namespace
}  // namespace kestrel

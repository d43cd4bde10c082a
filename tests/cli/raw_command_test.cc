// "kestrel raw" through the built program, and raw images (.rmd) read by the
// other commands: an image turned raw and back is the same, a raw image
// converts, catalogues and checks as the image it was made from, an edit
// keeps it raw, what reading finds amiss is told, and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cartridge/cartridge_edit.h"
#include "cartridge/raw_image.h"
#include "support/cli_process.h"
#include "support/folder_tree.h"
#include "support/same_bytes.h"
#include "support/test_support.h"
#include "support/worn_cartridge.h"

namespace kestrel {
namespace {

using testing::CliOutcome;
using testing::RunCli;
using testing::SameBytes;
using testing::TempDir;

// Among a sector's 773 positions as written: its first header byte and its
// first record byte.
constexpr size_t kPositions = 773;
// Added to a sector's index times kPositions, these give one position in that sector.
constexpr size_t kHeaderBytes = 67;
constexpr size_t kRecordBytes = 149;

// A fixed header, so that tests can check an edit writes the image back under the header it was
// read with.
const RawImageHeader kDumped{"dumped by hand", "Spectrum", "1986/03/01 10:00:00", 41};

// The worn cartridge's raw image with the information byte of each of
// `positions` changed by `change`.
std::string RawWith(const std::vector<size_t>& positions, char bits, bool clear = false) {
  std::string raw = WriteRawImage(testing::WornCartridge(0), kDumped);
  // After the 256-byte header, the rest is two halves of equal length, and the second holds the
  // information bytes. With 20 sectors the rest is 30920 bytes, so info is 256 + 15460 = 15716.
  const size_t info = 256 + (raw.size() - 256) / 2;
  for (const size_t at : positions) {
    // `clear` zeroes each chosen information byte and ignores `bits`. Otherwise `bits` are ORed
    // into it.
    if (clear) {
      raw[info + at] = '\0';
    } else {
      raw[info + at] |= bits;
    }
  }
  return raw;
}

TEST(RawCommandTest, AnImageTurnedRawAndBackIsTheSame) {
  TempDir dir;
  const std::string image = testing::WornCartridge(0);
  dir.Write("cart.mdr", image);
  const CliOutcome to_raw = RunCli(dir.path(), {"raw", "cart.mdr", "-o", "cart.rmd"});
  EXPECT_EQ(to_raw.exit_status, 0) << to_raw.err;
  EXPECT_EQ(to_raw.out, "cart.mdr: 20 sectors written to cart.rmd as a raw image\n");
  EXPECT_EQ(to_raw.err, "");

  const std::string raw = dir.Read("cart.rmd");
  // 256 header bytes plus two bytes for each of 20 * 773 positions gives 31176 bytes.
  ASSERT_EQ(raw.size(), 256 + 2 * 20 * kPositions);
  const RawReading reading = ReadRawImage(raw);
  // A raw image made by the raw command gets its own header: the program's name and version, the
  // current date and time, and a usage count of 0.
  EXPECT_EQ(reading.header.creator, std::string("KESTREL ") + KESTREL_VERSION);
  EXPECT_EQ(reading.header.machine, "Spectrum");
  EXPECT_TRUE(
      std::regex_match(reading.header.date, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")))
      << reading.header.date;
  EXPECT_EQ(reading.header.usage_count, 0u);

  // Told by its header: the name says nothing.
  dir.Write("really-raw.mdr", raw);
  const CliOutcome back = RunCli(dir.path(), {"raw", "really-raw.mdr", "-o", "back.img"});
  EXPECT_EQ(back.exit_status, 0) << back.err;
  EXPECT_EQ(back.out, "really-raw.mdr: 20 sectors written to back.img as a cartridge image\n");
  EXPECT_TRUE(SameBytes(dir.Read("back.img"), image));
}

TEST(RawCommandTest, AWriteProtectByteIsToldAsNotKept) {
  TempDir dir;
  dir.Write("cart.mdr", testing::WornCartridge(9));
  const CliOutcome outcome = RunCli(dir.path(), {"raw", "cart.mdr", "-o", "cart.rmd"});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.err,
            "cart.mdr: its write-protect byte (9) is not kept: a raw image has none\n");
  // Apart from the dropped write-protect byte, the raw image holds the same cartridge, and the
  // command still exits 0.
  EXPECT_TRUE(SameBytes(ReadRawImage(dir.Read("cart.rmd")).image, testing::WornCartridge(0)));
}

TEST(RawCommandTest, ARawImageReadsAsTheImageItWasMadeFrom) {
  TempDir mdr;
  TempDir rmd;
  mdr.Write("cart.mdr", testing::WornCartridge(0));
  rmd.Write("cart.rmd", WriteRawImage(testing::WornCartridge(0), kDumped));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"convert", "-o", "out"},
                                               {"convert", "--strip-syntax", "-o", "s"},
                                               {"catalog"},
                                               {"check"},
                                               {"check", "--json"},
                                               {"extract", "-o", "files"}}) {
    std::vector<std::string> on_mdr = args;
    std::vector<std::string> on_rmd = args;
    // The image name is inserted right after the subcommand, before the options.
    on_mdr.insert(on_mdr.begin() + 1, "cart.mdr");
    on_rmd.insert(on_rmd.begin() + 1, "cart.rmd");
    const CliOutcome from_mdr = RunCli(mdr.path(), on_mdr);
    const CliOutcome from_rmd = RunCli(rmd.path(), on_rmd);
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    EXPECT_EQ(from_rmd.exit_status, from_mdr.exit_status);
    const std::regex image_name("cart\\.mdr");
    // The dot is escaped, so only the image name is swapped. Everything else the two runs print
    // must be identical.
    EXPECT_EQ(from_rmd.out, std::regex_replace(from_mdr.out, image_name, "cart.rmd"));
    EXPECT_EQ(from_rmd.err, std::regex_replace(from_mdr.err, image_name, "cart.rmd"));
  }
  // Apart from the input images, both folders must hold the same files with the same bytes.
  std::map<std::string, std::string> made = testing::TreeFiles(mdr.path());
  made.erase("cart.mdr");
  std::map<std::string, std::string> made_raw = testing::TreeFiles(rmd.path());
  made_raw.erase("cart.rmd");
  EXPECT_EQ(made.size(), made_raw.size());
  EXPECT_TRUE(made.contains("out/cart/tape.tap"));
  for (const auto& [name, bytes] : made) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(made_raw.contains(name));
    EXPECT_TRUE(SameBytes(made_raw.at(name), bytes));
  }
}

TEST(RawCommandTest, AnEditKeepsARawImageRawUnderItsHeader) {
  TempDir dir;
  const std::string raw = WriteRawImage(testing::WornCartridge(0), kDumped);
  dir.Write("cart.rmd", raw);
  const CliOutcome outcome = RunCli(dir.path(), {"label", "cart.rmd", "SAVED", "--backup"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "cart.rmd: named \"SAVED\", 20 sectors written\n");
  const CartridgeEdit relabelled = RelabelCartridge(testing::WornCartridge(0), "SAVED");
  ASSERT_TRUE(relabelled.ok());
  // The edited file is still a raw image under the original kDumped header, not a new header.
  // --backup keeps the old raw bytes beside it as .bak.
  EXPECT_TRUE(SameBytes(dir.Read("cart.rmd"), WriteRawImage(relabelled.image, kDumped)));
  EXPECT_TRUE(SameBytes(dir.Read("cart.rmd.bak"), raw));
}

TEST(RawCommandTest, BadPositionsAndLostBlocksAreTold) {
  TempDir dir;
  // Sector 1: a bad data byte; sector 2: a bad position in its filler;
  // sector 3: its header block made a gap.
  dir.Write("bad.rmd", RawWith({kPositions + kRecordBytes + 40, 2 * kPositions + 700}, kRawBad));
  std::vector<size_t> header;
  // Positions 59 to 81 of sector 3 are zeroed. They start before the header at 67 and run past it,
  // so the record block at 149 is found without a header.
  for (size_t at = 59; at < kHeaderBytes + 15; ++at) header.push_back(3 * kPositions + at);
  dir.Write("lost.rmd", RawWith(header, 0, true));
  dir.Write("filler.rmd", RawWith({2 * kPositions + 700}, kRawBad));

  const CliOutcome bad = RunCli(dir.path(), {"check", "bad.rmd"});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_NE(bad.out.find("damaged sector 1 (number 19): data checksum fails"), std::string::npos)
      << bad.out;
  EXPECT_EQ(bad.err,
            "bad.rmd: sector 1 (number 19) read as damaged: 1 bad position in its bytes or "
            "syncs\n"
            "kestrel: 1 cartridge, 3 files, 2 damaged sectors, 1 incomplete file, 0 failed\n");

  const CliOutcome filler = RunCli(dir.path(), {"check", "filler.rmd"});
  // filler.rmd carries only the filler mark, and its damaged count is one lower than bad.rmd's,
  // whose sector 1 data byte is marked too.
  EXPECT_EQ(filler.err,
            "kestrel: 1 cartridge, 3 files, 1 damaged sector, 1 incomplete file, 0 failed\n");

  // The position reported is sector 3's first record byte: 3 * 773 + 149 = 2468.
  const std::string lost_words = "lost.rmd: record block at position " +
                                 std::to_string(3 * kPositions + kRecordBytes) +
                                 " without its header, lost\n";
  const CliOutcome catalogue = RunCli(dir.path(), {"catalog", "lost.rmd"});
  EXPECT_TRUE(catalogue.err.starts_with(lost_words)) << catalogue.err;
  const CliOutcome refused = RunCli(dir.path(), {"label", "lost.rmd", "NEW"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, lost_words +
                             "lost.rmd: a raw image with 1 lost block, which writing it back "
                             "would drop; --force changes it all the same\n");
  const CliOutcome forced = RunCli(dir.path(), {"label", "lost.rmd", "NEW", "--force"});
  EXPECT_EQ(forced.exit_status, 0) << forced.err;
  // Forcing the edit drops the lost block, leaving 19 of the 20 sectors: 19 * 543 + 1 bytes.
  EXPECT_EQ(ReadRawImage(dir.Read("lost.rmd")).image.size(), 19 * 543 + 1u);
}

TEST(RawCommandTest, Refusals) {
  TempDir dir;
  dir.Write("cart.mdr", testing::WornCartridge(0));
  dir.Write("taken.rmd", "already here");
  dir.Write("notes.txt", "hello");
  // 1001 bytes does not fit the 256-byte header plus two bytes per position, so it cannot be read
  // as a raw image.
  dir.Write("cut.rmd", WriteRawImage(testing::WornCartridge(0), kDumped).substr(0, 1001));
  // The raw image of an empty cartridge has a valid layout but no sector on its loop, and is
  // refused for that reason.
  dir.Write("empty.rmd", WriteRawImage("", kDumped));
  testing::ExpectRefusals(
      dir.path(),
      {{{"raw", "cart.mdr", "-o", "taken.rmd"},
        "taken.rmd: already exists (--force replaces it)\n"},
       {{"raw", "missing.mdr", "-o", "new.rmd"}, "missing.mdr: no such file\n"},
       {{"raw", "notes.txt", "-o", "new.rmd"},
        "notes.txt: not a cartridge image (5 bytes; an image is whole sectors of 543 bytes and "
        "one more byte)\n"},
       {{"raw", "cut.rmd", "-o", "new.mdr"},
        "cut.rmd: not a raw image that can be read (1001 bytes; a raw image is 256 bytes and two "
        "for each position, up to 16777216)\n"},
       {{"raw", "empty.rmd", "-o", "new.mdr"}, "empty.rmd: no sector found on its loop\n"},
       {{"raw", ".", "-o", "new.mdr"}, ".: a folder, not a cartridge image\n"}});
  // These are a raw command without -o, and one without an input image.
  testing::ExpectUsageErrors(dir.path(), {{"raw", "cart.mdr"}, {"raw", "-o", "x.rmd"}});

  const CliOutcome forced = RunCli(dir.path(), {"raw", "cart.mdr", "-o", "taken.rmd", "--force"});
  EXPECT_EQ(forced.exit_status, 0);
  // With --force the existing file is replaced by a raw image that reads without any problem.
  EXPECT_TRUE(ReadRawImage(dir.Read("taken.rmd")).problem.empty());
}

}  // namespace
}  // namespace kestrel

// "kestrel add", "kestrel remove" and "kestrel rename" through the built
// program, on a worn cartridge (stale free sectors, a formatting mark, a
// damaged sector, a file with a missing record): only the sectors the edit
// means differ, libspectrum finds what was written sound and the damage as
// before, and convert reads the files expected. Round trips with pack and
// format, the records' interleave, and every refusal with an unchanged
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/cli_process.h"
#include "support/folder_tree.h"
#include "support/libspectrum_reader.h"
#include "support/same_bytes.h"
#include "support/tape_bytes.h"
#include "support/test_support.h"
#include "support/worn_cartridge.h"

namespace kestrel {
namespace {

using testing::ChangedSectors;
using testing::CliOutcome;
using testing::kSector;
using testing::RunCli;
using testing::SameBytes;
using testing::TapeOf;
using testing::TempDir;
using testing::TreeFiles;

// The sectors of an image holding records of `name`, by record number, as
// their descriptors say (whatever their checksums).
std::map<int, size_t> RecordSectors(const std::string& image, const std::string& name) {
  std::map<int, size_t> records;
  for (size_t at = 0; at + kSector <= image.size(); at += kSector) {
    const int length =
        static_cast<uint8_t>(image[at + 17]) + 256 * static_cast<uint8_t>(image[at + 18]);
    if (length > 0 && image.substr(at + 19, 10) == testing::Padded(name)) {
      records[static_cast<uint8_t>(image[at + 16])] = at / kSector;
    }
  }
  return records;
}

// A code file of `length` bytes, its bytes all different from its
// neighbours', as a tape.
std::string CodeTape(const std::string& name, size_t length, char fill) {
  std::string data(length, fill);
  for (size_t i = 0; i < length; i += 7) data[i] = static_cast<char>(i / 7);
  return TapeOf(3, name, data, 40000, 0);
}

// A tape whose first block is a header, with the name in it changed and its
// checksum made to follow.
std::string RenamedTape(std::string tape, const std::string& name) {
  tape.replace(4, 10, testing::Padded(name));
  char sum = 0;
  for (size_t i = 2; i < 20; ++i) sum ^= tape[i];
  tape[20] = sum;
  return tape;
}

class FileEditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("cart.mdr", testing::WornCartridge()); }

  std::map<std::string, std::string> Converted(const std::string& image = "cart.mdr") {
    const CliOutcome run = RunCli(dir_.path(), {"convert", "-o", "out", image});
    EXPECT_NE(run.exit_status, 2) << run.err;
    std::map<std::string, std::string> files = TreeFiles(dir_.PathOf("out"));
    std::filesystem::remove_all(dir_.PathOf("out"));
    return files;
  }
  // check's list of damaged sectors and records without a sound copy.
  std::string Damage() {
    const std::string out = RunCli(dir_.path(), {"check", "cart.mdr"}).out;
    std::string damage;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("damaged") != std::string::npos && line.find("sectors:") == std::string::npos) {
        damage += line + "\n";
      }
    }
    return damage;
  }

  TempDir dir_;
};

TEST_F(FileEditCommandsTest, AddWritesFreeSectorsTwoApartAndNothingElse) {
  const std::string before = dir_.Read("cart.mdr");
  const std::vector<int> verdicts = testing::LibspectrumVerdicts(dir_, "cart.mdr");
  const std::string damage = Damage();
  const std::map<std::string, std::string> converted = Converted();
  const std::string big = CodeTape("big", 1200, 'b');  // 3 records
  const std::string tiny = TapeOf(0, "tiny", "\x00\x0a\x02\x00\xea\x0d", 0x8000, 6);
  dir_.Write("big.tap", big);
  dir_.Write("more.tap", tiny);

  const CliOutcome run = RunCli(dir_.path(), {"add", "cart.mdr", "big.tap", "more.tap"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "cart.mdr: 2 files added, 4 sectors written\n");
  EXPECT_EQ(run.err, "");
  const std::string after = dir_.Read("cart.mdr");
  ASSERT_EQ(after.size(), before.size());
  // Free are sectors 4, 9, 10 (stale) and 11-19: "big" takes 4, then the
  // first free two or more along (9), then 11; "tiny" the first left, 10.
  EXPECT_EQ(RecordSectors(after, "big"), (std::map<int, size_t>{{0, 4}, {1, 9}, {2, 11}}));
  EXPECT_EQ(RecordSectors(after, "tiny"), (std::map<int, size_t>{{0, 10}}));
  EXPECT_EQ(ChangedSectors(before, after), (std::set<size_t>{4, 9, 10, 11}));
  for (const size_t sector : {4, 9, 10, 11}) {  // the headers are kept
    EXPECT_EQ(after.substr(sector * kSector, 15), before.substr(sector * kSector, 15));
  }
  EXPECT_EQ(Damage(), damage);

  // By their record 0's sector: run 0, code 2, big 4, lost 7, tiny 10. The
  // old files keep their bytes, the new ones are their tapes.
  const std::map<std::string, std::string> files = Converted();
  for (const auto& [now, was] : std::map<std::string, std::string>{
           {"1 run", "1 run"}, {"2 code", "2 code"}, {"4 lost", "3 lost"}}) {
    EXPECT_TRUE(SameBytes(files.at("cart/" + now + ".bin"), converted.at("cart/" + was + ".bin")));
    EXPECT_TRUE(SameBytes(files.at("cart/" + now + ".tap"), converted.at("cart/" + was + ".tap")));
  }
  EXPECT_TRUE(SameBytes(files.at("cart/3 big.tap"), big));
  EXPECT_TRUE(SameBytes(files.at("cart/5 tiny.tap"), tiny));

  if (testing::MdrChecksumsPath().empty()) GTEST_SKIP() << testing::kLibspectrumHint;
  std::vector<int> written = verdicts;
  for (const size_t sector : {4, 9, 10, 11}) written.at(sector) = 0;
  EXPECT_EQ(testing::LibspectrumVerdicts(dir_, "cart.mdr"), written);
}

TEST_F(FileEditCommandsTest, RemoveFreesEachRecordAsEraseDoes) {
  const std::string before = dir_.Read("cart.mdr");
  const std::vector<int> verdicts = testing::LibspectrumVerdicts(dir_, "cart.mdr");
  const std::map<std::string, std::string> converted = Converted();
  // "lost": record 1 in sector 6 (its data checksum failing), 0 in 7, 3 in 8.
  const CliOutcome run = RunCli(dir_.path(), {"remove", "cart.mdr", "lost", "code"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out,
            "cart.mdr: removed \"lost\", \"code\", 5 sectors written\n"
            "  \"lost\": incomplete, record 2 not found\n"
            "  \"lost\": damaged, record 1 fails its checksum\n");
  const std::string after = dir_.Read("cart.mdr");
  EXPECT_EQ(ChangedSectors(before, after), (std::set<size_t>{2, 3, 6, 7, 8}));
  for (const size_t sector : {2, 3, 6, 7, 8}) {
    SCOPED_TRACE(sector);
    const size_t at = sector * kSector;
    // Flags and length 0, the descriptor's checksum follows; the record
    // number, the name and the data keep their bytes.
    EXPECT_EQ(after[at + 15], 0);
    EXPECT_EQ(after[at + 17], 0);
    EXPECT_EQ(after[at + 18], 0);
    EXPECT_EQ(static_cast<uint8_t>(after[at + 29]), testing::SectorSum(after, at + 15, at + 29));
    for (size_t i = 0; i < kSector; ++i) {
      if (i != 15 && i != 17 && i != 18 && i != 29) {
        ASSERT_EQ(after[at + i], before[at + i]) << i;
      }
    }
  }
  // check sees five more free sectors and sector 6's damage gone with its file.
  const CliOutcome checked = RunCli(dir_.path(), {"check", "cart.mdr"});
  EXPECT_EQ(checked.exit_status, 0) << checked.out;
  EXPECT_NE(checked.out.find("  sectors: 2 used, 17 free, 1 formatting mark, 0 damaged\n"),
            std::string::npos)
      << checked.out;
  std::map<std::string, std::string> files = Converted();
  EXPECT_EQ(files.size(), 5u);  // the folder, catalogue, tape, and "run"'s two files
  EXPECT_TRUE(SameBytes(files.at("cart/1 run.tap"), converted.at("cart/1 run.tap")));

  if (testing::MdrChecksumsPath().empty()) GTEST_SKIP() << testing::kLibspectrumHint;
  // Freed, each reads as the stale free sector 10 read before.
  std::vector<int> freed = verdicts;
  for (const size_t sector : {2, 3, 7, 8}) freed.at(sector) = 0;
  freed.at(6) = verdicts.at(10);
  EXPECT_EQ(testing::LibspectrumVerdicts(dir_, "cart.mdr"), freed);
}

TEST_F(FileEditCommandsTest, RenameRewritesTheNameOfEveryRecord) {
  const std::string before = dir_.Read("cart.mdr");
  const std::vector<int> verdicts = testing::LibspectrumVerdicts(dir_, "cart.mdr");
  const std::string damage = Damage();
  const std::map<std::string, std::string> converted = Converted();
  const struct {
    std::string old_name, new_name, out;
    std::set<size_t> sectors;
  } cases[] = {
      {"code",
       "\"my code\"",
       "cart.mdr: renamed \"code\" to \"my code\", 2 sectors written\n",
       {2, 3}},
      {"\"my code\"",
       "c\\x90",
       "cart.mdr: renamed \"my code\" to \"c\\x90\", 2 sectors written\n",
       {2, 3}},
      {"lost",
       "found",
       "cart.mdr: renamed \"lost\" to \"found\", 3 sectors written\n"
       "  \"lost\": incomplete, record 2 not found\n"
       "  \"lost\": damaged, record 1 fails its checksum\n",
       {6, 7, 8}},
  };
  std::string previous = before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.new_name);
    const CliOutcome run = RunCli(dir_.path(), {"rename", "cart.mdr", c.old_name, c.new_name});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    const std::string after = dir_.Read("cart.mdr");
    EXPECT_EQ(ChangedSectors(previous, after), c.sectors);
    previous = after;
  }
  EXPECT_EQ(RecordSectors(previous, "c\x90"), (std::map<int, size_t>{{0, 2}, {1, 3}}));
  EXPECT_EQ(RecordSectors(previous, "found"), (std::map<int, size_t>{{0, 7}, {1, 6}, {3, 8}}));
  // The damage stays, under the new name.
  std::string renamed = damage;
  for (size_t at; (at = renamed.find("\"lost\"")) != std::string::npos;) {
    renamed.replace(at, 6, "\"found\"");
  }
  EXPECT_EQ(Damage(), renamed);
  const std::map<std::string, std::string> files = Converted();
  EXPECT_TRUE(
      SameBytes(files.at("cart/2 c_.tap"), RenamedTape(converted.at("cart/2 code.tap"), "c\x90")));
  EXPECT_TRUE(SameBytes(files.at("cart/2 c_.bin"), converted.at("cart/2 code.bin")));
  EXPECT_TRUE(SameBytes(files.at("cart/3 found.bin"), converted.at("cart/3 lost.bin")));

  if (testing::MdrChecksumsPath().empty()) GTEST_SKIP() << testing::kLibspectrumHint;
  EXPECT_EQ(testing::LibspectrumVerdicts(dir_, "cart.mdr"), verdicts);
}

TEST_F(FileEditCommandsTest, RefusalsLeaveEveryFileAsItWas) {
  std::string protected_image = testing::WornCartridge(1);
  dir_.Write("locked.mdr", protected_image);
  dir_.Write("run.tap", TapeOf(0, "run", "\x00\x0a\x01\x00\x0d", 0x8000, 5));
  dir_.Write("big.tap", CodeTape("big", 6200, 'b'));  // 13 records, one more than is free
  dir_.Write("two.tap", CodeTape("one", 100, '1') + CodeTape("one", 10, '2'));
  dir_.Write("bad.tap", std::string("\x03\x00\xff\x01\xfe", 5));
  dir_.Write("small.tap", CodeTape("small", 100, 's'));
  testing::ExpectRefusals(
      dir_.path(),
      {
          {{"add", "cart.mdr", "small.tap", "run.tap"},
           "cart.mdr: run.tap: block 1: a file named \"run\" is already on the cartridge, in "
           "sector 0 "
           "(number 20)\n"},
          {{"add", "cart.mdr", "big.tap"},
           "cart.mdr: big.tap: block 1: no room for \"big\": it needs 13 sectors (6209 bytes), the "
           "cartridge has 12 sectors left (6144 bytes)\n"},
          {{"add", "cart.mdr", "small.tap", "two.tap"},
           "cart.mdr: two.tap: block 3: a file named \"one\" is already packed (two.tap, block 1); "
           "a "
           "cartridge holds one file of a name\n"},
          {{"add", "cart.mdr", "bad.tap"},
           "cart.mdr: bad.tap: block 1: data block with no header before it\n"},
          {{"add", "cart.mdr", "none.tap"}, "none.tap: no such file or directory\n"},
          {{"add", "locked.mdr", "small.tap"},
           "locked.mdr: write-protected (its last byte is 1); --force changes it all the same\n"},
          {{"remove", "cart.mdr", "run", "nothing"}, "cart.mdr: no file named \"nothing\"\n"},
          {{"remove", "cart.mdr", "old"},
           "cart.mdr: no file named \"old\"\n"},  // a stale free sector
          {{"remove", "cart.mdr", "elevenchars"},
           "cart.mdr: no file named \"elevenchars\": a name has at most 10 bytes\n"},
          {{"remove", "locked.mdr", "run", "--backup"},
           "locked.mdr: write-protected (its last byte is 1); --force changes it all the same\n"},
          {{"rename", "cart.mdr", "nothing", "new"}, "cart.mdr: no file named \"nothing\"\n"},
          {{"rename", "cart.mdr", "code", "\"run   \""},
           "cart.mdr: a file named \"run\" is already on the cartridge\n"},
          {{"rename", "cart.mdr", "code", "code"},
           "cart.mdr: a file named \"code\" is already on the cartridge\n"},
          {{"rename", "cart.mdr", "code", "elevenchars"},
           "cart.mdr: \"elevenchars\" cannot be a file's name: a name has at most 10 bytes\n"},
          {{"rename", "none.mdr", "code", "x"}, "none.mdr: no such file\n"},
      });
  testing::ExpectUsageErrors(dir_.path(), {
                                              {"add", "cart.mdr"},
                                              {"remove", "cart.mdr"},
                                              {"rename", "cart.mdr", "code"},
                                          });
  // Forced, the write-protected image takes the change and stays protected.
  const CliOutcome forced = RunCli(dir_.path(), {"remove", "--force", "locked.mdr", "code"});
  ASSERT_EQ(forced.exit_status, 0) << forced.err;
  EXPECT_EQ(ChangedSectors(protected_image, dir_.Read("locked.mdr")), (std::set<size_t>{2, 3}));
  EXPECT_EQ(dir_.Read("locked.mdr").back(), '\x01');
}

// Each file's consecutive records lie two or more positions apart along the
// loop of `image`'s sectors.
void ExpectInterleaved(const std::string& image, const std::vector<std::string>& names) {
  const size_t sectors = image.size() / kSector;
  for (const std::string& name : names) {
    const std::map<int, size_t> records = RecordSectors(image, name);
    ASSERT_FALSE(records.empty()) << name;
    for (auto record = records.begin(); std::next(record) != records.end(); ++record) {
      const size_t from = record->second;
      const size_t to = std::next(record)->second;
      EXPECT_GE((to + sectors - from) % sectors, 2u) << name << " record " << record->first;
    }
  }
}

TEST_F(FileEditCommandsTest, RoundTripsWithPackAndFormat) {
  // Tapes of files of one to six records, and a data file.
  std::vector<std::string> names;
  std::vector<std::string> tapes;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "file" + std::to_string(i);
    const std::string tape = name + ".tap";
    dir_.Write(tape,
               CodeTape(name, static_cast<size_t>(i) * 512 + 300, static_cast<char>('a' + i)));
    names.push_back(name);
    tapes.push_back(tape);
  }
  dir_.Write("data.tap", TapeOf(4, "stream", std::string(1500, 'd'), 0, 0));
  names.push_back("stream");
  tapes.push_back("data.tap");

  // format then add gives what pack gives.
  ASSERT_EQ(RunCli(dir_.path(), {"format", "--label", "round", "blank.mdr"}).exit_status, 0);
  std::vector<std::string> add = {"add", "blank.mdr"};
  add.insert(add.end(), tapes.begin(), tapes.end());
  const CliOutcome added = RunCli(dir_.path(), add);
  ASSERT_EQ(added.exit_status, 0) << added.err;
  EXPECT_EQ(added.out, "blank.mdr: 7 files added, 24 sectors written\n");
  std::vector<std::string> pack = {"pack", "-o", "packed.mdr", "--label", "round"};
  pack.insert(pack.end(), tapes.begin(), tapes.end());
  ASSERT_EQ(RunCli(dir_.path(), pack).exit_status, 0);
  EXPECT_TRUE(SameBytes(dir_.Read("blank.mdr"), dir_.Read("packed.mdr")));
  ExpectInterleaved(dir_.Read("packed.mdr"), names);

  // add then remove on the worn cartridge: every sector the add did not
  // write is as it was, and those it wrote are free again.
  const std::string before = dir_.Read("cart.mdr");
  const std::string checked = RunCli(dir_.path(), {"check", "cart.mdr"}).out;
  ASSERT_EQ(RunCli(dir_.path(), {"add", "cart.mdr", "file2.tap", "file0.tap"}).exit_status, 0);
  const std::string with = dir_.Read("cart.mdr");
  ExpectInterleaved(with, {"file2", "file0"});
  const CliOutcome removed = RunCli(dir_.path(), {"remove", "cart.mdr", "file0", "file2"});
  ASSERT_EQ(removed.exit_status, 0) << removed.err;
  EXPECT_EQ(removed.out, "cart.mdr: removed \"file0\", \"file2\", 4 sectors written\n");
  const std::string after = dir_.Read("cart.mdr");
  EXPECT_EQ(ChangedSectors(before, after), ChangedSectors(before, with));
  EXPECT_EQ(RunCli(dir_.path(), {"check", "cart.mdr"}).out, checked);
}

}  // namespace
}  // namespace kestrel

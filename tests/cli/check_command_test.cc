// "kestrel check" through the built program: every finding of the integrity
// report on a cartridge built to hold each kind of damage, the same facts in
// the JSON document, and completeness judged as the conversion judges it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/cartridge_layout.h"
#include "support/cli_process.h"
#include "support/libspectrum_reader.h"
#include "support/test_support.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

using nlohmann::json;
using testing::CliOutcome;
using testing::kSector;
using testing::RunCli;
using testing::TempDir;

// Fourteen sectors holding one finding of each kind:
//   0-1  "game", a code file of 1000 bytes in two records; record 1's only
//        copy (sector 1) has a wrong data checksum
//   3-4, 6-7  "data", a data file of records 0, 1, 3 (end of file) and a
//        second copy of record 1; record 2 is missing
//   8    a formatting mark: length 0 with the end-of-file bit
//   9    a free sector with a wrong header checksum
//   10   a free sector with a wrong descriptor checksum
//   12   a free sector left by an erased file: its old name and data, whose
//        checksum no longer holds
//   13   a descriptor claiming 600 bytes, every checksum holding
//   2, 5, 11  free sectors
// The write-protect byte is 255.
std::string DamagedImage() {
  const std::string game = CodeFile(32768, std::string(1000, 'g'));
  const std::string data = "A" + std::string(2047, 'd');
  std::string image = CartridgeBuilder("rescue")
                          .SetSectorCount(14)
                          .PlaceRecord(0, 0, "game", game.substr(0, 512), 0x04)
                          .PlaceRecord(1, 1, "game", game.substr(512), 0x06)
                          .DamageSector(1)
                          .PlaceRecord(3, 0, "data", data.substr(0, 512), 0x04)
                          .PlaceRecord(4, 1, "data", data.substr(512, 512), 0x04)
                          .PlaceRecord(6, 3, "data", data.substr(1536), 0x06)
                          .PlaceRecord(7, 1, "data", data.substr(512, 512), 0x04)
                          .PlaceRecord(8, 0, "", "", 0x02)
                          .PlaceRecord(12, 2, "old", std::string(512, 'o'), 0x00)
                          .SetRecordLength(12, 0)
                          .DamageSector(12)
                          .PlaceRecord(13, 0, "huge", std::string(512, 'h'))
                          .SetRecordLength(13, 600)
                          .SetTrailingByte(255)
                          .Build();
  image[9 * kSector + 14] ^= 0x01;
  image[10 * kSector + 29] ^= 0x01;
  return image;
}

const char kDamagedReport[] =
    "damaged.mdr\n"
    "  image: 14 sectors, write-protect byte 255 (write-protected)\n"
    "  cartridge name: \"rescue\"\n"
    "  sectors: 5 used, 4 free, 1 formatting mark, 4 damaged\n"
    "    used: 0, 3-4, 6-7\n"
    "    free: 2, 5, 11-12\n"
    "    formatting marks: 8\n"
    "    damaged sector 1 (number 13): data checksum fails\n"
    "    damaged sector 9 (number 5): header checksum fails\n"
    "    damaged sector 10 (number 4): descriptor checksum fails\n"
    "    damaged sector 13 (number 1): the descriptor claims 600 bytes\n"
    "  files: 2\n"
    "    1 \"game\": bytes, 1000 bytes, sector 0, records 2 of 2, complete\n"
    "      records without a sound copy: 1\n"
    "    2 \"data\": data file, 1024 bytes, sector 3, records 3 of 4, incomplete\n"
    "      missing records: 2\n"
    "      duplicate copies: record 1 (2 copies)\n"
    "  totals: 5 used, 4 free, 5 bad sectors, 2048 free bytes\n";

TEST(CliCheckTest, ReportTellsEveryKindOfDamage) {
  TempDir dir;
  dir.Write("damaged.mdr", DamagedImage());
  const CliOutcome run = RunCli(dir.path(), {"check", "damaged.mdr"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, kDamagedReport);
  EXPECT_EQ(run.err,
            "kestrel: 1 cartridge, 2 files, 4 damaged sectors, 1 incomplete file, 0 failed\n");
}

TEST(CliCheckTest, ASoundCartridgeEndsWithStatusZero) {
  TempDir dir;
  const std::string command =
      std::string(KESTREL_MAKE_CARTRIDGE) + " bench " + dir.PathOf("bench.mdr");
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CliOutcome run = RunCli(dir.path(), {"check", "bench.mdr"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("  sectors: 254 used, 0 free, 0 formatting marks, 0 damaged\n"
                         "    used: 0-253\n"
                         "  files: 20\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  totals: 254 used, 0 free, 0 bad sectors, 0 free bytes\n"),
            std::string::npos);
  // The image's name, image and cartridge name lines, two sector lines, the
  // file count and 20 files, and the totals: no line of damage.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3 + 2 + 1 + 20 + 1);
}

// A cartridge as one that has been in use: five files written, two of them
// erased since (the Interface 1 frees their sectors by zeroing the record
// flags and length; the old record number, name and data stay, and the data's
// checksum no longer holds), two sectors FORMAT marked as unusable, one with
// a data checksum that fails, and sector numbers counting down from where the
// loop was when it was read.
std::string UsedCartridge() {
  std::string image = CartridgeBuilder("work")
                          .SetFirstSectorNumber(77)
                          .PlaceRecord(40, 0, "", "", 0x02)
                          .PlaceRecord(190, 0, "", "", 0x02)
                          .AddFile("run", ProgramFile(std::string(700, '\x0E'), 10))
                          .AddFile("old", CodeFile(32768, std::string(1500, 'o')))
                          .AddFile("screen", CodeFile(16384, std::string(6912, 's')))
                          .AddFile("notes", DataFile("N" + std::string(900, 'n')))
                          .AddFile("draft", CodeFile(40000, std::string(3000, 'd')))
                          .Scramble(5)
                          .Build();
  image[190 * kSector + 542] ^= 0x01;
  for (size_t base = 0; base + kSector <= image.size(); base += kSector) {
    const std::string name = image.substr(base + 19, 10);
    if (name != "old       " && name != "draft     ") continue;
    image[base + 15] = 0;
    image[base + 17] = 0;
    image[base + 18] = 0;
    testing::Reseal(image, base + 15, base + 29);
    image[base + 30] ^= 0x55;
  }
  return image;
}

TEST(CliCheckTest, ACartridgeInUseIsSound) {
  TempDir dir;
  dir.Write("work.mdr", UsedCartridge());
  const CliOutcome run = RunCli(dir.path(), {"check", "work.mdr"});
  EXPECT_EQ(run.exit_status, 0) << run.out;
  // run 2 records, screen 14, notes 2 used; old 3 and draft 6 erased, free
  // with the 240 never written.
  EXPECT_NE(run.out.find("  sectors: 18 used, 234 free, 2 formatting marks, 0 damaged\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("    formatting marks: 40, 190\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  totals: 18 used, 234 free, 2 bad sectors, 119808 free bytes\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("damaged sector"), std::string::npos) << run.out;
  EXPECT_EQ(run.err,
            "kestrel: 1 cartridge, 3 files, 0 damaged sectors, 0 incomplete files, 0 failed\n");
}

// Each sector's verdict against libspectrum's own checksum test, on the
// cartridge in use, the damaged one, and the one in use with more damage:
// every sector libspectrum calls sound is used or free (a length over 512
// aside, which is damaged whatever its checksums), every mark a mark, every
// failing checksum damage of the same kind.
TEST(CliCheckTest, VerdictsAgreeWithLibspectrum) {
  if (testing::MdrChecksumsPath().empty()) GTEST_SKIP() << testing::kLibspectrumHint;
  std::string worse = UsedCartridge();
  worse[40 * kSector + 14] ^= 0x01;   // a mark whose header checksum fails
  worse[41 * kSector + 100] ^= 0x01;  // a used sector's data
  worse[42 * kSector + 3] ^= 0x01;    // a header
  worse[43 * kSector + 20] ^= 0x01;   // a descriptor
  worse[200 * kSector + 5] ^= 0x01;   // a free sector's header
  worse[201 * kSector + 29] ^= 0x01;  // a free sector's descriptor
  const std::map<std::string, std::string> images = {
      {"work.mdr", UsedCartridge()}, {"damaged.mdr", DamagedImage()}, {"worse.mdr", worse}};
  const std::map<int, std::string> damage_of = {{1, "header"}, {2, "descriptor"}, {3, "data"}};
  TempDir dir;
  for (const auto& [name, image] : images) dir.Write(name, image);
  for (const auto& [name, image] : images) {
    SCOPED_TRACE(name);
    const json report =
        json::parse(RunCli(dir.path(), {"check", "--json", name}).out)["cartridges"][0];
    std::map<int, std::string> verdicts;
    for (const char* kind : {"used", "free", "formatting_marks"}) {
      for (const int sector : report["sectors"][kind]) verdicts[sector] = kind;
    }
    for (const json& damaged : report["sectors"]["damaged"]) {
      verdicts[damaged["sector"]] = damaged["failing"][0];
    }
    const std::vector<int> libspectrum = testing::LibspectrumVerdicts(dir, name);
    ASSERT_EQ(libspectrum.size(), image.size() / kSector);
    int damaged = 0;
    for (size_t sector = 0; sector < libspectrum.size(); ++sector) {
      SCOPED_TRACE("sector " + std::to_string(sector));
      const std::string& verdict = verdicts[static_cast<int>(sector)];
      const size_t base = sector * kSector;
      const int length =
          static_cast<uint8_t>(image[base + 17]) + 256 * static_cast<uint8_t>(image[base + 18]);
      if (libspectrum[sector] == -1) {
        EXPECT_EQ(verdict, "formatting_marks");
      } else if (libspectrum[sector] == 0 && length > 512) {
        EXPECT_EQ(verdict, "length");
      } else if (libspectrum[sector] == 0) {
        EXPECT_EQ(verdict, length == 0 ? "free" : "used");
      } else {
        EXPECT_EQ(verdict, damage_of.at(libspectrum[sector]));
      }
      damaged += libspectrum[sector] > 0 || length > 512;
    }
    EXPECT_EQ(report["sectors"]["damaged"].size(), static_cast<size_t>(damaged));
  }
}

// The numbers of the text report's totals line.
std::vector<int> TotalsOf(const std::string& report) {
  std::smatch match;
  const std::regex totals(R"(totals: (\d+) used, (\d+) free, (\d+) bad sectors?, (\d+) free)");
  if (!std::regex_search(report, match, totals)) return {};
  return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

TEST(CliCheckTest, JsonDocumentHoldsTheSameFacts) {
  TempDir dir;
  dir.Write("damaged.mdr", DamagedImage());
  dir.Write("notes.txt", "notes");
  const CliOutcome run = RunCli(dir.path(), {"check", "--json", "damaged.mdr", "notes.txt"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "notes.txt: not a cartridge image (5 bytes; an image is whole sectors of 543 bytes "
            "and one more byte)\n"
            "kestrel: 2 cartridges, 2 files, 4 damaged sectors, 1 incomplete file, 1 failed\n");
  const json document = json::parse(run.out);
  ASSERT_EQ(document["cartridges"].size(), 2u);
  const json& cartridge = document["cartridges"][0];
  EXPECT_EQ(cartridge["image"], "damaged.mdr");
  EXPECT_EQ(cartridge["sector_count"], 14);
  EXPECT_EQ(cartridge["write_protect_byte"], 255);
  EXPECT_EQ(cartridge["write_protected"], true);
  EXPECT_EQ(cartridge["cartridge_name"], "rescue");
  const json& sectors = cartridge["sectors"];
  EXPECT_EQ(sectors["used"], json({0, 3, 4, 6, 7}));
  EXPECT_EQ(sectors["free"], json({2, 5, 11, 12}));
  EXPECT_EQ(sectors["formatting_marks"], json({8}));
  EXPECT_EQ(sectors["damaged"], json::parse(R"([
      {"sector": 1, "number": 13, "failing": ["data"]},
      {"sector": 9, "number": 5, "failing": ["header"]},
      {"sector": 10, "number": 4, "failing": ["descriptor"]},
      {"sector": 13, "number": 1, "failing": ["length"], "claimed_length": 600}])"));
  EXPECT_EQ(cartridge["files"], json::parse(R"([
      {"number": 1, "sector": 0, "name": "game",
       "name_bytes": [103, 97, 109, 101, 32, 32, 32, 32, 32, 32],
       "kind": "bytes", "type": 3, "length": 1000, "records_expected": 2,
       "records_found": 2, "missing_records": [], "complete": true,
       "records_without_sound_copy": [1], "duplicate_copies": []},
      {"number": 2, "sector": 3, "name": "data",
       "name_bytes": [100, 97, 116, 97, 32, 32, 32, 32, 32, 32],
       "kind": "data file", "type": 65, "length": 1024, "records_expected": 4,
       "records_found": 3, "missing_records": [2], "complete": false,
       "records_without_sound_copy": [], "duplicate_copies": [{"record": 1, "copies": 2}]}])"));
  const json& totals = cartridge["totals"];
  EXPECT_EQ((std::vector<int>{totals["used"], totals["free"], totals["bad"], totals["free_bytes"]}),
            TotalsOf(kDamagedReport));
  EXPECT_EQ(document["cartridges"][1],
            json({{"image", "notes.txt"},
                  {"error",
                   "not a cartridge image (5 bytes; an image is whole sectors of 543 bytes and "
                   "one more byte)"}}));
  EXPECT_EQ(document["summary"], json::parse(R"({"cartridges": 2, "failed": 1, "files": 2,
      "damaged_sectors": 4, "incomplete_files": 1})"));
}

TEST(CliCheckTest, NamesOfAnyByteAreShownEscaped) {
  TempDir dir;
  dir.Write("odd.mdr", CartridgeBuilder("\x90\\")
                           .SetSectorCount(2)
                           .AddFile("a\"\xAA\x01", CodeFile(0, "x"))
                           .Build());
  const CliOutcome run = RunCli(dir.path(), {"check", "odd.mdr"});
  EXPECT_NE(run.out.find("  cartridge name: \"\\x90\\\\\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    1 \"a\\\"\\xAA\\x01\": bytes, 1 byte, sector 0"), std::string::npos)
      << run.out;
  const json document = json::parse(RunCli(dir.path(), {"check", "--json", "odd.mdr"}).out);
  EXPECT_EQ(document["cartridges"][0]["files"][0]["name"], "a\"\\xAA\\x01");
  EXPECT_EQ(document["cartridges"][0]["files"][0]["name_bytes"],
            json({97, 34, 170, 1, 32, 32, 32, 32, 32, 32}));
}

// Files whose completeness depends on records, header and end-of-file bit.
// The check calls incomplete exactly the files the conversion reports so.
TEST(CliCheckTest, IncompleteFilesAreThoseTheConversionReports) {
  const std::string code = CodeFile(32768, std::string(1500, 'c'));
  const std::string text = "T" + std::string(999, 't');
  const std::string long_code = CodeFile(0, std::string(600, 's'));
  TempDir dir;
  dir.Write("mixed.mdr", CartridgeBuilder("mixed")
                             .AddFile("whole", code)
                             .PlaceRecord(100, 0, "cut", code.substr(0, 512), 0x04)
                             .PlaceRecord(101, 2, "cut", code.substr(1024), 0x06)
                             .PlaceRecord(102, 0, "stream", text.substr(0, 512), 0x04)
                             .PlaceRecord(103, 1, "stream", text.substr(512), 0x04)
                             .PlaceRecord(104, 0, "ended", text.substr(0, 512), 0x04)
                             .PlaceRecord(105, 1, "ended", text.substr(512), 0x06)
                             .PlaceRecord(106, 0, "short", long_code.substr(0, 512), 0x04)
                             .PlaceRecord(107, 0, "tiny", std::string("\x03\x00\x00", 3))
                             // Record 1 twice: a whole but damaged copy, and a
                             // sound one too short; the sound one is taken.
                             .PlaceRecord(108, 0, "pick", long_code.substr(0, 512), 0x04)
                             .PlaceRecord(109, 1, "pick", long_code.substr(512), 0x06)
                             .DamageSector(109)
                             .PlaceRecord(110, 1, "pick", long_code.substr(512, 50), 0x06)
                             // Record 1 twice, both damaged: the first is taken,
                             // and it does not end the file.
                             .PlaceRecord(111, 0, "flagged", text.substr(0, 512), 0x04)
                             .PlaceRecord(112, 1, "flagged", text.substr(512), 0x04)
                             .PlaceRecord(113, 1, "flagged", text.substr(512), 0x06)
                             .DamageSector(112)
                             .DamageSector(113)
                             // No sound copy of record 1: it is sought from
                             // the first sector on, wherever record 0 lies, so
                             // the short copy before it is taken.
                             .PlaceRecord(114, 1, "behind", long_code.substr(512, 50), 0x06)
                             .PlaceRecord(115, 0, "behind", long_code.substr(0, 512), 0x04)
                             .PlaceRecord(116, 1, "behind", long_code.substr(512), 0x06)
                             .DamageSector(114)
                             .DamageSector(116)
                             .Build());
  const json document = json::parse(RunCli(dir.path(), {"check", "--json", "mixed.mdr"}).out);
  std::set<int> check_incomplete;
  for (const json& file : document["cartridges"][0]["files"]) {
    if (!file["complete"]) check_incomplete.insert(file["number"].get<int>());
  }
  const CliOutcome convert = RunCli(dir.path(), {"convert", "mixed.mdr"});
  std::set<int> convert_incomplete;
  const std::regex notice(R"(mixed\.mdr: file (\d+) "[^"]*": incomplete)");
  for (auto it = std::sregex_iterator(convert.err.begin(), convert.err.end(), notice);
       it != std::sregex_iterator(); ++it) {
    convert_incomplete.insert(std::stoi((*it)[1]));
  }
  EXPECT_EQ(check_incomplete, convert_incomplete) << convert.err;
  // Whichever copy of record 1 the extraction seeks first for "behind" (9),
  // the check follows it; the others are incomplete or whole either way.
  check_incomplete.erase(9);
  EXPECT_EQ(check_incomplete, (std::set<int>{2, 3, 5, 7, 8}));
  const json& cut = document["cartridges"][0]["files"][1];
  EXPECT_EQ(cut["records_expected"], 3);
  EXPECT_EQ(cut["missing_records"], json({1}));
  // Without a record carrying the end-of-file bit, a saved file's header
  // tells how many records it needs; a data file's count is unknown.
  const json& short_file = document["cartridges"][0]["files"][4];
  EXPECT_EQ(short_file["name"], "short");
  EXPECT_EQ(short_file["records_expected"], 2);
  EXPECT_EQ(short_file["missing_records"], json({1}));
  const json& stream = document["cartridges"][0]["files"][2];
  EXPECT_EQ(stream["name"], "stream");
  EXPECT_EQ(stream["records_expected"], nullptr);
  EXPECT_EQ(stream["records_found"], 2);
}

}  // namespace
}  // namespace kestrel

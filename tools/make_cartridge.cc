// Writes cartridge images made by the project's own builder:
//   make_cartridge demo OUT.mdr   the demo cartridge: a few files of every kind
//   make_cartridge bench OUT.mdr  a full cartridge of 20 files for benchmarks
//   make_cartridge seeds DIR      the fuzzer's seed inputs, one file each
//   make_cartridge random SEED OUT.mdr  a cartridge made at random from SEED
// The images are the same on every run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"
#include "testkit/random_cartridge.h"

namespace kestrel {
namespace {

constexpr uint32_t kDemoSeed = 1982;
constexpr uint32_t kBenchSeed = 48;

// Lines of print-type text, each ended by 0x0D, until at least `size` bytes,
// then cut to exactly `size`.
std::string PrintedText(std::string_view title, size_t size) {
  std::string text = std::string(title) + "\r";
  for (int line = 1; text.size() < size; ++line) {
    text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog\r";
  }
  text.resize(size);
  return text;
}

// Machine code at 32768: a short routine that sets the border, then table bytes.
std::string CodeBytes(size_t size) {
  std::string code = "\x3E\x02\xD3\xFE\xC9";  // LD A,2 / OUT (254),A / RET
  for (size_t i = code.size(); i < size; ++i) code.push_back(static_cast<char>(i * 7 + 3));
  return code;
}

std::string DemoImage() {
  using namespace token;
  const std::string run = BasicProgram({
      BasicLine(10).Keyword(kRem).Text("KESTREL demo cartridge"),
      BasicLine(20)
          .Keyword(kBorder)
          .Number(0)
          .Text(":")
          .Keyword(kPaper)
          .Number(0)
          .Text(":")
          .Keyword(kInk)
          .Number(7)
          .Text(":")
          .Keyword(kCls),
      BasicLine(30).Keyword(kPrint).Text("\"Loading the demo...\""),
      BasicLine(35).Keyword(kLet).Text("d=").Number(1),
      BasicLine(40).Keyword(kLoad).Microdrive(1, "screen").Keyword(kScreenString),
      BasicLine(50).Keyword(kClear).Number(32767),
      // The drive number in a variable, and the check of what was loaded.
      BasicLine(60).Keyword(kLoad).Text("*\"m\";d;\"code\"").Keyword(kCode),
      BasicLine(65).Keyword(kVerify).Text("*\"m\";d;\"code\"").Keyword(kCode),
      BasicLine(70).Keyword(kRandomize).Keyword(kUsr).Number(32768),
      BasicLine(80).Keyword(kLoad).Microdrive(1, "numbers").Keyword(kData).Text("n()"),
      BasicLine(90).Keyword(kLoad).Microdrive(1, "names").Keyword(kData).Text("c$()"),
      BasicLine(100).Keyword(kMerge).Microdrive(1, "extra"),
      BasicLine(110).Keyword(kPrint).Text("\"Press a key for the tape\""),
      BasicLine(120).Keyword(kPause).Number(0).Text(":").Keyword(kLoad).Text("\"\""),
      BasicLine(130).Keyword(kStop),
      BasicLine(9000).Keyword(kSave).Microdrive(1, "run").Keyword(kLine).Number(10),
  });
  const std::string extra = BasicProgram({
      BasicLine(1000).Keyword(kPrint).Text("\"Merged from extra\""),
      BasicLine(1010)
          .Keyword(kFor)
          .Text("i=")
          .Number(1)
          .Keyword(kTo)
          .Number(3)
          .Text(":")
          .Keyword(kPrint)
          .Text("i*")
          .Number("0.5", 0.5)
          .Text(":")
          .Keyword(kNext)
          .Text("i"),
      BasicLine(1020).Keyword(kReturn),
  });

  // A screen of stripes: bitmap bytes alternate by pixel row, and each band of
  // four columns has its own paper colour under white ink.
  std::string screen;
  for (int i = 0; i < 6144; ++i) screen.push_back(static_cast<char>((i >> 8) % 2 ? 0xAA : 0x55));
  for (int i = 0; i < 768; ++i) screen.push_back(static_cast<char>((i % 32 / 4) << 3 | 7));

  std::vector<double> numbers;
  for (int i = 1; i <= 12; ++i) numbers.push_back(i * i);
  numbers.push_back(0.5);
  numbers.push_back(-3.25);

  return CartridgeBuilder("KESTREL")
      .AddFile("run", ProgramFile(run, 10))
      .AddFile("screen", CodeFile(16384, screen))
      .AddFile("code", CodeFile(32768, CodeBytes(1200)))
      .AddFile("numbers", NumberArrayFile('n', numbers))
      .AddFile("names", CharacterArrayFile('c', {"Kestrel", "Falcon", "Merlin", "Hobby"}))
      .AddFile("extra", ProgramFile(extra))
      .AddFile("notes", DataFile(PrintedText("Hello from the KESTREL demo cartridge.", 1500)))
      .Scramble(kDemoSeed)
      .Build();
}

// A program of exactly `size` bytes of lines that load, save and merge the
// other files, ended by a REM line that takes up the rest.
std::string BenchProgram(size_t size, const std::vector<std::string>& names) {
  using namespace token;
  constexpr size_t kRemLineOverhead = 6;  // number, length, REM token, 0x0D
  std::string basic;
  for (int n = 0;; ++n) {
    const std::string& name = names[n % names.size()];
    BasicLine line(10 * (n + 1));
    switch (n % 4) {
      case 0:
        line.Keyword(kLoad).Microdrive(1, name).Keyword(kCode);
        break;
      case 1:
        line.Keyword(kSave).Microdrive(1, name).Keyword(kLine).Number(10);
        break;
      case 2:
        line.Keyword(kMerge).Microdrive(1, name);
        break;
      default:
        line.Keyword(kPrint).Text("\"" + name + "\";").Number(n);
        break;
    }
    const std::string bytes = line.Bytes();
    if (basic.size() + bytes.size() + kRemLineOverhead > size) {
      const std::string pad(size - basic.size() - kRemLineOverhead, '*');
      return basic + BasicLine(10 * (n + 1)).Keyword(kRem).Text(pad).Bytes();
    }
    basic += bytes;
  }
}

// 20 files of every kind whose records fill all 254 sectors: 14 files of 13
// records and 6 of 12, each with a last record 5 bytes short of full.
std::string BenchImage() {
  constexpr int kFiles = 20;
  constexpr size_t kHeader = 9;
  std::vector<std::string> names;
  static constexpr const char* kKinds[] = {"prog", "code", "nums", "chrs", "text"};
  for (int i = 0; i < kFiles; ++i) {
    names.push_back(kKinds[i % 5] + std::string(i < 10 ? "0" : "") + std::to_string(i));
  }

  CartridgeBuilder builder("BENCH");
  for (int i = 0; i < kFiles; ++i) {
    const int records = i < 14 ? 13 : 12;
    const size_t size = records * CartridgeBuilder::kRecordDataSize - 5;
    std::string contents;
    switch (i % 5) {
      case 0:
        contents = ProgramFile(BenchProgram(size - kHeader, names), 10);
        break;
      case 1:
        contents = CodeFile(32768, CodeBytes(size - kHeader));
        break;
      case 2: {
        std::vector<double> values;
        for (size_t k = 0; k < (size - kHeader - 3) / 5; ++k)
          values.push_back(static_cast<double>(k) * 1.25 - 100);
        contents = NumberArrayFile(static_cast<char>('a' + i), values);
        break;
      }
      case 3: {
        std::vector<std::string> rows;
        for (size_t k = 0; k < (size - kHeader - 5) / 32; ++k) {
          rows.push_back("Row " + std::to_string(k) + " of " + names[i]);
        }
        rows[0].resize(32, ' ');  // every row 32 characters wide
        contents = CharacterArrayFile(static_cast<char>('a' + i), rows);
        break;
      }
      default:
        contents = DataFile(PrintedText("Hello from " + names[i], size));
        break;
    }
    builder.AddFile(names[i], contents);
  }
  return builder.Scramble(kBenchSeed).Build();
}

// Seed inputs for the fuzzer: the first byte is the menu mode (1, 2 or 3),
// the rest a cartridge image. Most images have few sectors, so that the
// fuzzer runs fast; one is a standard image and one is longer.
namespace seeds {

constexpr char kCatalogue = 1;
constexpr char kConvert = 2;
constexpr char kConvertStripped = 3;

// A program whose lines load, save and merge in the microdrive form, and
// whose last bytes are a keyword with a form cut short by the end of the file
// and a keyword that is the file's last byte.
std::string FormsProgram() {
  using namespace token;
  std::string basic = BasicProgram({
      BasicLine(10).Keyword(kLoad).Microdrive(1, "code").Keyword(kCode),
      BasicLine(20).Keyword(kSave).Microdrive(2, "run").Keyword(kLine).Number(10),
      BasicLine(30).Keyword(kMerge).Microdrive(1, "extra"),
      BasicLine(40).Keyword(kLoad).Text("\"tape\"").Keyword(kScreenString),
      BasicLine(50).Keyword(kPrint).Text("\"*\";").Keyword(kLoad).Keyword(kLoad).Text("*"),
  });
  basic += std::string("\xEF*\"m\";1", 7);  // LOAD *"m";1 and no more
  basic += std::string(1, static_cast<char>(kSave));
  return ProgramFile(basic, 10);
}

// One file of every kind, including names that look like paths, in 16
// sectors in scrambled order.
std::string KindsImage() {
  std::vector<double> numbers = {1, -2.5, 65535, 1e10};
  return CartridgeBuilder("kinds")
      .SetSectorCount(16)
      .AddFile("run", FormsProgram())
      .AddFile("code", CodeFile(32768, CodeBytes(700)))
      .AddFile("numbers", NumberArrayFile('n', numbers))
      .AddFile("names", CharacterArrayFile('c', {"one", "three"}))
      .AddFile("../notes", DataFile(PrintedText("A data file.", 600)))
      .AddFile("a/b\\c:*?", DataFile("\x7F\xFF"))
      .AddFile("empty", "")
      .Scramble(7)
      .Build();
}

// Files of several records each, scattered over 20 sectors.
std::string ScrambledImage() {
  return CartridgeBuilder("scrambled")
      .SetSectorCount(20)
      .AddFile("prog", FormsProgram() + std::string(1100, '\x0D'))
      .AddFile("code", CodeFile(16384, CodeBytes(2000)))
      .AddFile("text", DataFile(PrintedText("Scrambled text.", 1800)))
      .Scramble(2026)
      .Build();
}

// Records placed by hand: a file whose second record lies before its first,
// a duplicate first record, a missing record number, a record without a
// first record, a record whose flags say free, and header fields at their
// largest.
std::string OddRecordsImage() {
  const std::string code = CodeFile(32768, CodeBytes(1000));
  FileHeaderFields huge;
  huge.type = 3;
  huge.data_length = 65535;
  huge.start = 65535;
  huge.program_length = 65535;
  huge.autostart = 65535;
  return CartridgeBuilder("odd")
      .SetSectorCount(12)
      .PlaceRecord(1, 1, "split", code.substr(512), 0x06)
      .PlaceRecord(2, 0, "split", code.substr(0, 512), 0x04)
      .PlaceRecord(3, 0, "split", CodeFile(0, "duplicate"), 0x04)
      .PlaceRecord(4, 0, "gap", CodeFile(100, std::string(512 - 9, 'g')), 0x04)
      .PlaceRecord(5, 2, "gap", "after the missing record", 0x06)
      .PlaceRecord(6, 1, "orphan", "no first record", 0x06)
      .PlaceRecord(7, 0, "freeflags", CodeFile(200, "flags 0"), 0x00)
      .PlaceRecord(8, 0, "huge", HeaderedFile(huge, "big header"), 0x06)
      .PlaceRecord(9, 0, "prog", ProgramFile(std::string(20, '\xEF'), 0, 65535), 0x06)
      .Build();
}

// A file whose contents end inside the 9-byte header.
std::string CutHeaderImage() {
  return CartridgeBuilder("cut")
      .SetSectorCount(4)
      .AddFile("code", CodeFile(32768, "ok"))
      .PlaceRecord(3, 0, "tiny", std::string("\x03\x10\x00\x00", 4))
      .Build();
}

// An extracted data file too long for a tape block's two-byte length.
std::string LongFileImage() {
  return CartridgeBuilder("long")
      .SetSectorCount(132)
      .AddFile("long", DataFile(PrintedText("A long data file.", 130 * 512 + 100)))
      .Build();
}

// An image cut short inside the name of its third sector's record.
std::string CutInsideName() {
  std::string image = CartridgeBuilder("cut")
                          .SetSectorCount(4)
                          .AddFile("data", DataFile(PrintedText("Cut short.", 1400)))
                          .Build();
  image.resize(2 * CartridgeBuilder::kSectorSize + 24);
  return image;
}

// An image cut just after its first record's name: the type byte is missing.
std::string CutBeforeType() {
  std::string image =
      CartridgeBuilder("cut").SetSectorCount(2).AddFile("data", CodeFile(0, "x")).Build();
  image.resize(30);
  return image;
}

// A longer image than a standard one, with files in its last sectors, past
// the sectors the extraction searches.
std::string OversizedImage() {
  return CartridgeBuilder("oversized")
      .SetSectorCount(256)
      .PlaceRecord(0, 0, "first", CodeFile(1, "first"))
      .PlaceRecord(253, 0, "last", CodeFile(2, "last"), 0x04)
      .PlaceRecord(254, 1, "last", "beyond")
      .PlaceRecord(255, 0, "beyond", DataFile("\x20 past the standard sectors"))
      .SetTrailingByte(std::nullopt)
      .Build();
}

struct Seed {
  std::string name;
  char mode;
  std::string image;
};

std::vector<Seed> All() {
  const std::string kinds = KindsImage();
  return {
      {"kinds-1", kCatalogue, kinds},
      {"kinds-2", kConvert, kinds},
      {"kinds-3", kConvertStripped, kinds},
      {"forms-3", kConvertStripped,
       CartridgeBuilder("forms").SetSectorCount(4).AddFile("run", FormsProgram()).Build()},
      {"scrambled-3", kConvertStripped, ScrambledImage()},
      {"odd-records-2", kConvert, OddRecordsImage()},
      {"odd-records-3", kConvertStripped, OddRecordsImage()},
      {"cut-header-2", kConvert, CutHeaderImage()},
      {"long-file-2", kConvert, LongFileImage()},
      {"cut-name-2", kConvert, CutInsideName()},
      {"cut-type-1", kCatalogue, CutBeforeType()},
      {"no-trailing-byte-2", kConvert,
       CartridgeBuilder("notrail")
           .SetSectorCount(3)
           .AddFile("code", CodeFile(32768, CodeBytes(600)))
           .SetTrailingByte(std::nullopt)
           .Build()},
      {"empty-1", kCatalogue, ""},
      {"empty-3", kConvertStripped, ""},
      {"blank-2", kConvert, CartridgeBuilder("blank").SetSectorCount(4).Build()},
      {"standard-3", kConvertStripped, DemoImage()},
      {"oversized-2", kConvert, OversizedImage()},
  };
}

// Writes every seed into `folder` (made if missing), one file per seed.
int Write(const std::string& folder) {
  std::vector<Seed> all;
  try {
    all = All();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "make_cartridge: building a seed failed with code %d\n", failure.code());
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const Seed& seed : all) {
    const std::string path = folder + "/" + seed.name;
    std::ofstream out(path, std::ios::binary);
    out.put(seed.mode);
    out.write(seed.image.data(), static_cast<std::streamsize>(seed.image.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_cartridge: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace seeds

int Main(int argc, char** argv) {
  const std::string_view kind = argc >= 3 ? argv[1] : "";
  if (kind == "seeds" && argc == 3) return seeds::Write(argv[2]);
  const bool random = kind == "random" && argc == 4;
  if (!random && (argc != 3 || (kind != "demo" && kind != "bench"))) {
    std::fprintf(stderr,
                 "usage: make_cartridge demo|bench OUT.mdr | random SEED OUT.mdr | seeds DIR\n");
    return 2;
  }
  if (random) ++argv;  // the output's name comes after the seed
  std::string image;
  try {
    image = random ? RandomCartridge(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)))
            : kind == "demo" ? DemoImage()
                             : BenchImage();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "make_cartridge: building the image failed with code %d\n",
                 failure.code());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_cartridge: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv) { return kestrel::Main(argc, argv); }

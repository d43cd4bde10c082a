// Writes cartridge images made by the project's own builder:
//   make_cartridge demo OUT.mdr   the demo cartridge: a few files of every kind
//   make_cartridge bench OUT.mdr  a full cartridge of 20 files for benchmarks
// Both images are the same on every run.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_builder.h"
#include "console/failure.h"
#include "syntax/basic_program_builder.h"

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
      BasicLine(40).Keyword(kLoad).Microdrive(1, "screen").Keyword(kScreenString),
      BasicLine(50).Keyword(kClear).Number(32767),
      BasicLine(60).Keyword(kLoad).Microdrive(1, "code").Keyword(kCode),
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
        for (size_t k = 0; k < (size - kHeader - 3) / 5; ++k) values.push_back(k * 1.25 - 100);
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

int Main(int argc, char** argv) {
  const std::string_view kind = argc == 3 ? argv[1] : "";
  if (kind != "demo" && kind != "bench") {
    std::fprintf(stderr, "usage: make_cartridge demo|bench OUT.mdr\n");
    return 2;
  }
  std::string image;
  try {
    image = kind == "demo" ? DemoImage() : BenchImage();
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

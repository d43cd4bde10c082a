/*
 * Builds a pseudo-random cartridge image from a seed. Draw wraps std::mt19937, and every choice
 * made by RandomProgram, RandomFile, RandomName and RandomCartridge takes values from that one
 * Draw in a fixed order. RandomCartridge adds 1 to 20 files while their record estimate stays
 * within 240, may then place odd records in sectors 250 to 253, damage sectors, renumber the first
 * sector and scramble. Each draw consumes engine output in turn, so adding, removing or reordering
 * a draw changes every image that follows for the same seed.
 */
#include "testkit/random_cartridge.h"

#include <random>
#include <string_view>
#include <vector>

#include "testkit/basic_program_builder.h"
#include "testkit/cartridge_builder.h"

namespace kestrel {
namespace {

// Draws straight from the engine, whose output is the same everywhere (the
// standard distributions are not).
class Draw {
 public:
  // Two Draws seeded alike give identical sequences.
  explicit Draw(uint32_t seed) : engine_(seed) {}
  // A whole number from 0 to n - 1.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(engine_() % n); }
  // True with chance 1 in n; OneIn(1) and OneIn(0) are always true, since Below gives 0 for both.
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  std::string Bytes(size_t size) {
    std::string bytes;
    // Each byte is the low 8 bits of one engine output, so a string of size n consumes n draws.
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(engine_() & 0xFF));
    return bytes;
  }

 private:
  // The C++ standard fixes mt19937's output for a given seed, so a seed gives the same image on
  // every system.
  std::mt19937 engine_;
};

// A drive part of any shape, and look-alikes that are no microdrive form.
constexpr std::string_view kDriveParts[] = {
    "*\"m\";1;", "*\"M\",2,", "*\"m\";d;", "*\"m\";SGN PI;", "*\"m\";VAL \"1\";", "*\"m\";10;",
    "*\"m\";;",  "*\"n\";1;", "*\"b\";",   "*\"t\";",        "*\"m\";1",          "*\"m\";(1,2);",
};
constexpr uint8_t kKeywords[] = {token::kLoad, token::kSave, token::kMerge, token::kVerify,
                                 token::kPrint};

std::string RandomProgram(Draw& draw) {
  std::vector<BasicLine> lines;
  const uint32_t count = 1 + draw.Below(40);
  for (uint32_t i = 0; i < count; ++i) {
    BasicLine line(static_cast<int>(10 * (i + 1)));
    // Cases 0 and 1 each come up 1 time in 5, and the default covers the other three values.
    switch (draw.Below(5)) {
      case 0:
        line.Keyword(token::kRem).Text(draw.OneIn(2) ? "LOAD *\"m\";1;\"x\"" : "notes");
        break;
      case 1:
        // The raw LOAD token byte is written as text after a quote and followed by a drive form,
        // and then a number from 0 to 999 is added after a semicolon.
        line.Keyword(token::kPrint)
            .Text("\"")
            .Text(std::string(1, static_cast<char>(token::kLoad)))
            .Text("*\"m\";1;\"")
            .Text(";")
            .Number(static_cast<int>(draw.Below(1000)));
        break;
      default: {
        // Pairs any of the five keywords with any of the twelve drive parts, then adds a name from
        // "f0" to "f99".
        line.Keyword(kKeywords[draw.Below(std::size(kKeywords))])
            .Text(kDriveParts[draw.Below(std::size(kDriveParts))])
            .Text("\"f" + std::to_string(draw.Below(100)) + "\"");
        // One line in three of this kind gets CODE 30000,100 appended.
        if (draw.OneIn(3)) line.Keyword(token::kCode).Number(30000).Text(",").Number(100);
        break;
      }
    }
    lines.push_back(line);
  }
  std::string basic = BasicProgram(lines);
  // Variables after the program, sometimes.
  const size_t program_length = basic.size();
  // Below(200) can be 0, so this may append nothing.
  if (draw.OneIn(2)) basic += draw.Bytes(draw.Below(200));
  // One program in three gets kNone in place of 10.
  return ProgramFile(basic, draw.OneIn(3) ? FileHeaderFields::kNone : 10,
                     static_cast<int>(program_length));
}

std::string RandomFile(Draw& draw) {
  // Programs come up 2 times in 6; code, number array, character array and data files come up 1
  // time in 6 each.
  switch (draw.Below(6)) {
    case 0:
    case 1:
      return RandomProgram(draw);
    case 2:
      // The start is 16384 to 56383, with 0 to 8999 random bytes.
      return CodeFile(static_cast<int>(16384 + draw.Below(40000)), draw.Bytes(draw.Below(9000)));
    case 3: {
      std::vector<double> values;
      for (uint32_t i = draw.Below(300); i > 0; --i)
        values.push_back(static_cast<double>(draw.Below(10000)) / 8.0);
      return NumberArrayFile(static_cast<char>('a' + draw.Below(26)), values);
    }
    case 4:
      // The third element has 0 to 29 random bytes and may be empty.
      return CharacterArrayFile('s', {"one", "two", draw.Bytes(draw.Below(30))});
    default: {
      // The length is 1 to 70000 one time in 8, and 1 to 3000 otherwise; the 1 keeps text
      // non-empty, so text[0] exists.
      std::string text = draw.Bytes(1 + draw.Below(draw.OneIn(8) ? 70000 : 3000));
      text[0] = static_cast<char>('A' + draw.Below(26));  // not 0 to 3: no file header
      return DataFile(text);
    }
  }
}

std::string RandomName(Draw& draw, int index) {
  if (draw.OneIn(10)) return draw.Bytes(1 + draw.Below(10));  // any byte at all
  // Gives names such as file0 and file1, which the odd records below reuse.
  return "file" + std::to_string(index);
}

}  // namespace

std::string RandomCartridge(uint32_t seed) {
  Draw draw(seed);
  // The label uses the seed's last seven decimal digits.
  CartridgeBuilder builder("rnd" + std::to_string(seed % 10000000));
  size_t used = 0;
  const int files = static_cast<int>(1 + draw.Below(20));
  for (int i = 0; i < files; ++i) {
    const std::string contents = RandomFile(draw);
    // Examples: 1000 bytes give 2 records, 1024 give 3.
    const size_t records = contents.size() / 512 + 1;
    // It breaks rather than skips, so later files are never drawn.
    if (used + records > 240) break;  // room for the odd records below
    used += records;
    builder.AddFile(RandomName(draw, i), contents);
  }
  // Odd records in the last sectors, which the files leave free.
  if (draw.OneIn(2)) builder.PlaceRecord(250, 1, "file0", draw.Bytes(512));        // a duplicate
  if (draw.OneIn(3)) builder.PlaceRecord(251, 0, "ghost", draw.Bytes(100), 0x04);  // no record 1
  if (draw.OneIn(4))
    builder.PlaceRecord(252, 2, "file1", draw.Bytes(64)).SetRecordLength(252, 15104);
  if (draw.OneIn(3)) builder.PlaceRecord(253, 0, "", "", 0x02);  // a formatting mark
  // Damages 0 to 3 sectors anywhere in 0 to 253, and these may hit file sectors or the odd
  // records.
  for (uint32_t i = draw.Below(4); i > 0; --i) {
    builder.DamageSector(static_cast<int>(draw.Below(254)));
  }
  // Half the images get a first sector number from 1 to 254.
  if (draw.OneIn(2)) builder.SetFirstSectorNumber(static_cast<int>(1 + draw.Below(254)));
  // Three images in four are scrambled, using the seed itself.
  if (draw.OneIn(4) == false) builder.Scramble(seed);
  return builder.Build();
}

}  // namespace kestrel

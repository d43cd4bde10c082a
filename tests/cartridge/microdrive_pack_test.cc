// Tapes made ready to load from microdrive 1: the usual loader shapes, each
// rewritten line byte for byte, the names each load is given, the files
// renamed and the warnings; listbasic reads every rewritten program.
#include "cartridge/microdrive_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartridge/pack_cartridge.h"
#include "support/fuse_tools.h"
#include "support/loader_lines.h"
#include "support/tape_bytes.h"
#include "support/test_support.h"
#include "syntax/basic_tokens.h"
#include "testkit/basic_program_builder.h"

namespace kestrel {
namespace {

using testing::TapeOf;

// A program file on tape: its lines, no variables, autostart line 10.
std::string ProgramTape(const std::string& name, const std::vector<BasicLine>& lines,
                        const std::string& variables = "") {
  const std::string program = BasicProgram(lines);
  return TapeOf(0, name, program + variables, 10, static_cast<int>(program.size()));
}

// A code file (type 3) of `length` copies of one byte, loaded at `address`. Only its kind, its
// name and its place on the tape matter to the rewrite.
std::string CodeTape(const std::string& name, int address, size_t length) {
  return TapeOf(3, name, std::string(length, '\xC9'), address, 32768);
}

// What one tape comes to once made ready: its files, with the programs among them rewritten where
// MakeMicrodriveReady could, and the report's done and warning lines.
struct Ready {
  std::vector<PackedTapeFile> files;
  MicrodriveReady report;
};

// The tape is read under the name t.tap, which every expected warning quotes. A reading problem
// fails the test, but the files are still handed on. The tests then read the rewritten programs
// back out of ready.files, so the rewrite is looked for in the very files passed to
// MakeMicrodriveReady.
Ready MadeReady(const std::string& tape) {
  Ready ready;
  PackReading reading = ReadPackTapes({{"t.tap", tape}});
  EXPECT_TRUE(reading.ok()) << reading.problem;
  ready.files = std::move(reading.files);
  ready.report = MakeMicrodriveReady(ready.files);
  return ready;
}

// The program of the first file, its lines alone.
std::string Lines(const Ready& ready, size_t file = 0) {
  // A program's parameter 2 is the length of its lines, so taking only that much drops the
  // variables area and a comparison with BasicProgram of the expected lines is not upset by them.
  // at() throws on a missing file rather than reading past the vector.
  const TapeFile& program = ready.files.at(file).file;
  return program.data.substr(0, static_cast<size_t>(program.parameter2));
}

BasicLine Line(int number) { return BasicLine(number); }

// BasicProgram tokenises the lines. The tape gets type 0, parameter 1 of 10 as its autostart line,
// and parameter 2 of the program's own length. Any `variables` appended after the program
// therefore lie beyond parameter 2 and are read as the variables area, not as lines.
TEST(MicrodrivePackTest, TheUsualLoaderLoadsEachFileByName) {
  const std::string variables = "\x61\x00\x00\x05\x00\x00";  // a=5, kept as it is
  // ScreenAndCodeLoader with no microdrive names is the tape form of the loader. The expected form
  // below differs only in naming the two code files in their tape order, scr then code, which are
  // the files the rewrite is to pick.
  const std::string tape =
      ProgramTape("run", {testing::ScreenAndCodeLoader(29999, std::nullopt, 30000)}, variables) +
      CodeTape("scr", 16384, 6912) + CodeTape("code", 30000, 100);
  const Ready ready = MadeReady(tape);
  const std::string expected = BasicProgram(
      {testing::ScreenAndCodeLoader(29999, testing::MicrodriveNames{"scr", "code"}, 30000)});
  EXPECT_EQ(Lines(ready), expected);
  // The whole data is the rewritten lines followed by the six untouched bytes of variables, so
  // only the lines change even though their length changes.
  EXPECT_EQ(ready.files[0].file.data, expected + variables);
  EXPECT_EQ(ready.files[0].file.parameter1, 10);  // the autostart line is kept
  // Both loads of the one program, the screen's and the code's, count toward a single done line
  // for "run", and the empty warning list shows that nothing was left.
  EXPECT_EQ(ready.report.done,
            std::vector<std::string>{"\"run\": 2 loads rewritten for microdrive 1"});
  EXPECT_EQ(ready.report.warnings, std::vector<std::string>{});
}

TEST(MicrodrivePackTest, EachShapeGetsItsNamesOrItsWarning) {
  // A line whose body is a keyword and a quoted name; the cases chain further keywords and text
  // onto it.
  const auto load = [](int number, uint8_t keyword, const std::string& name) {
    return Line(number).Keyword(keyword).Text("\"" + name + "\"");
  };
  // Only the first program's lines are checked, while done and warnings cover every program on the
  // tape, in tape order.
  struct Case {
    std::string what;
    std::string tape;
    std::vector<BasicLine> expected;  // the first program's lines once rewritten
    std::vector<std::string> done;
    std::vector<std::string> warnings;
  };
  // Warnings name the block of a file's header, and each file takes a header and a data block, so
  // the second file's header is block 3. In the first case boot's LOAD "" takes "next", the
  // program after the one its named load already claims; that leaves no code file for main's LOAD
  // "" CODE. In the renaming case the code file "game" becomes "game1" because the program already
  // holds that name, and the nameless file becomes "1".
  const Case cases[] = {
      {"a named load keeps its name, an empty one takes the next of its kind",
       ProgramTape("boot",
                   {load(10, token::kLoad, "main").Text(":").Keyword(token::kLoad).Text("\"\"")}) +
           ProgramTape("main", {load(10, token::kLoad, "").Keyword(token::kCode)}) +
           ProgramTape("next", {Line(10).Keyword(token::kCls)}),
       {Line(10)
            .Keyword(token::kLoad)
            .Microdrive(1, "main")
            .Text(":")
            .Keyword(token::kLoad)
            .Microdrive(1, "next")},
       {"\"boot\": 2 loads rewritten for microdrive 1"},
       {"t.tap: block 3: \"main\": line 10: LOAD \"\" left as it is: no file of its kind is left "
        "on the tapes"}},
      {"two programs chaining: each walks on from its own place",
       ProgramTape("boot", {load(10, token::kLoad, "")}) +
           ProgramTape("main", {load(10, token::kLoad, "").Keyword(token::kCode)}) +
           CodeTape("mc", 32768, 10),
       {Line(10).Keyword(token::kLoad).Microdrive(1, "main")},
       {"\"boot\": 1 load rewritten for microdrive 1",
        "\"main\": 1 load rewritten for microdrive 1"},
       {}},
      {"a loop, and every load after it, left",
       ProgramTape("run", {Line(10)
                               .Keyword(token::kFor)
                               .Text("i=")
                               .Number(1)
                               .Keyword(token::kTo)
                               .Number(2)
                               .Text(":")
                               .Keyword(token::kLoad)
                               .Text("\"\"")
                               .Keyword(token::kCode)
                               .Text(":")
                               .Keyword(token::kNext)
                               .Text("i"),
                           load(20, token::kLoad, "b").Keyword(token::kCode)}) +
           CodeTape("a", 32768, 10) + CodeTape("b", 40000, 10),
       {Line(10)
            .Keyword(token::kFor)
            .Text("i=")
            .Number(1)
            .Keyword(token::kTo)
            .Number(2)
            .Text(":")
            .Keyword(token::kLoad)
            .Text("\"\"")
            .Keyword(token::kCode)
            .Text(":")
            .Keyword(token::kNext)
            .Text("i"),
        load(20, token::kLoad, "b").Keyword(token::kCode)},
       {},
       {"t.tap: block 1: \"run\": line 10: LOAD \"\" left as it is: inside a FOR loop",
        "t.tap: block 1: \"run\": line 20: LOAD \"b\" left as it is: it comes after line 10's"}},
      {"IF ... THEN LOAD left; a name in a variable left",
       ProgramTape("run", {Line(10)
                               .Keyword(token::kIf)
                               .Text("a=")
                               .Number(1)
                               .Keyword(token::kThen)
                               .Keyword(token::kLoad)
                               .Text("\"\""),
                           Line(20).Keyword(token::kLoad).Text("n$")}) +
           ProgramTape("x", {Line(1).Keyword(token::kCls)}),
       {Line(10)
            .Keyword(token::kIf)
            .Text("a=")
            .Number(1)
            .Keyword(token::kThen)
            .Keyword(token::kLoad)
            .Text("\"\""),
        Line(20).Keyword(token::kLoad).Text("n$")},
       {},
       {"t.tap: block 1: \"run\": line 10: LOAD \"\" left as it is: after an IF",
        "t.tap: block 1: \"run\": line 20: LOAD of an expression left as it is: it comes after "
        "line 10's"}},
      {"repeated and blank names get names of their own, and loads use them",
       ProgramTape("game", {load(10, token::kLoad, "")
                                .Keyword(token::kCode)
                                .Text(":")
                                .Keyword(token::kLoad)
                                .Text("\"\"")
                                .Keyword(token::kCode)}) +
           CodeTape("game", 32768, 10) + CodeTape("", 40000, 10),
       {Line(10)
            .Keyword(token::kLoad)
            .Microdrive(1, "game1")
            .Keyword(token::kCode)
            .Text(":")
            .Keyword(token::kLoad)
            .Microdrive(1, "1")
            .Keyword(token::kCode)},
       {"\"game\" (t.tap: block 3) is named \"game1\"", "\"\" (t.tap: block 5) is named \"1\"",
        "\"game\": 2 loads rewritten for microdrive 1"},
       {}},
      {"SAVE and the VERIFY of it stay; MERGE and DATA take their kinds",
       ProgramTape("run",
                   {load(10, token::kSave, "x").Text(":").Keyword(token::kVerify).Text("\"\""),
                    load(20, token::kMerge, ""),
                    load(30, token::kLoad, "").Keyword(token::kData).Text("a$()"),
                    load(40, token::kLoad, "").Keyword(token::kData).Text("b()")}) +
           ProgramTape("more", {Line(1).Keyword(token::kCls)}) +
           TapeOf(2, "strs", "\x01\x01\x00A", 0xC1, 0) +
           TapeOf(1, "nums", "\x01\x02\x00\x01", 0x81, 0),
       {load(10, token::kSave, "x").Text(":").Keyword(token::kVerify).Text("\"\""),
        Line(20).Keyword(token::kMerge).Microdrive(1, "more"),
        Line(30).Keyword(token::kLoad).Microdrive(1, "strs").Keyword(token::kData).Text("a$()"),
        Line(40).Keyword(token::kLoad).Microdrive(1, "nums").Keyword(token::kData).Text("b()")},
       {"\"run\": 3 loads rewritten for microdrive 1"},
       {}},
      {"a name no file has, a CLEAR too low, a USR into the program",
       ProgramTape("run", {Line(10).Keyword(token::kClear).Number(24000),
                           load(20, token::kLoad, "gone").Keyword(token::kCode),
                           Line(30).Keyword(token::kRandomize).Keyword(token::kUsr).Number(23770)}),
       {Line(10).Keyword(token::kClear).Number(24000),
        load(20, token::kLoad, "gone").Keyword(token::kCode),
        Line(30).Keyword(token::kRandomize).Keyword(token::kUsr).Number(23770)},
       {},
       {"t.tap: block 1: \"run\": line 20: LOAD \"gone\" left as it is: no file of its kind is "
        "named so",
        "t.tap: block 1: \"run\": fixed addresses: line 30: USR 23770 lies inside the program, "
        "which sits 58 bytes higher beside the Interface 1"}},
  };
  // SCOPED_TRACE tags any failure with the case's description, since every case in the table runs
  // under one test name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ready ready = MadeReady(c.tape);
    // Comparing against BasicProgram of the expected lines checks the rewrite byte for byte, token
    // codes and microdrive forms included.
    EXPECT_EQ(Lines(ready), BasicProgram(c.expected));
    EXPECT_EQ(ready.report.done, c.done);
    EXPECT_EQ(ready.report.warnings, c.warnings);
  }
}

TEST(MicrodrivePackTest, ALineThatWouldPassItsLengthIsLeft) {
  // A tape cannot hold a line near 65,535 bytes, but a length field can say
  // so: the last line of a program cut short claims 65,530.
  std::string program =
      BasicProgram({Line(10).Keyword(token::kLoad).Text("\"\"").Keyword(token::kCode),
                    Line(20).Keyword(token::kLoad).Text("\"\"").Keyword(token::kCode)});
  program[program.size() - 7] = static_cast<char>(0xFA);  // line 20's length: 65,530
  program[program.size() - 6] = static_cast<char>(0xFF);
  const Ready ready = MadeReady(TapeOf(0, "run", program, 10, static_cast<int>(program.size())) +
                                CodeTape("a", 32768, 10) + CodeTape("b", 40000, 10));
  EXPECT_EQ(
      Lines(ready).substr(0, 23),
      BasicProgram({Line(10).Keyword(token::kLoad).Microdrive(1, "a").Keyword(token::kCode)}));
  EXPECT_EQ(Lines(ready).substr(23), program.substr(9));
  EXPECT_EQ(ready.report.warnings,
            std::vector<std::string>{"t.tap: block 1: \"run\": line 20: LOAD \"\" left as it is: "
                                     "the line would pass 65535 bytes"});
}

TEST(MicrodrivePackTest, ALoaderWithTooLittleRoomIsToldWhatIsMissing) {
  // 23813 + the program's bytes + 595 for the channel + the margin; the
  // emulated Spectrum holds the product to this boundary
  // (interface1_memory_test.cc).
  const std::vector<BasicLine> lines = {Line(10)
                                            .Keyword(token::kClear)
                                            .Number(24500)
                                            .Text(":")
                                            .Keyword(token::kLoad)
                                            .Text("\"\"")
                                            .Keyword(token::kCode)};
  // CLEAR 24500 comes before a LOAD "" CODE on the same line, which is what calls for the room
  // check; the code file gives that load a file to name.
  const Ready ready = MadeReady(ProgramTape("run", lines) + CodeTape("c", 32768, 10));
  // The size is taken after the rewrite, since the rewritten line is what must fit below RAMTOP.
  const int program = static_cast<int>(Lines(ready).size());
  // The lowest RAMTOP that holds the packed program at its address, with a microdrive channel and
  // the margin above it.
  const int needed =
      kPackedProgramAddress + program + kMicrodriveChannelSize + kMicrodriveLoadMargin;
  // Without this the expected warning would be asked of a CLEAR that leaves room enough.
  ASSERT_GT(needed, 24500);
  // The message is built from the same constants, so the shortfall is needed minus 24500 and the
  // RAMTOP it asks for is needed itself.
  EXPECT_EQ(ready.report.warnings,
            std::vector<std::string>{"t.tap: block 1: \"run\": memory: line 10: CLEAR 24500 leaves "
                                     "too little room beside the Interface 1 (" +
                                     std::to_string(needed - 24500) +
                                     " bytes missing: the program and a microdrive channel need "
                                     "RAMTOP " +
                                     std::to_string(needed) + " or more)"});
}

TEST(MicrodrivePackTest, NumbersNoCLEARCanTakeAreNoMemoryWarnings) {
  // CLEAR of -1.7E38 and of 1E10 stop with "B Integer out of range" on
  // their own; a USR of 0.5 is inside no program.
  const std::vector<BasicLine> lines = {Line(10)
                                            .Keyword(token::kClear)
                                            .Number("-1.7E38", -1.7e38)
                                            .Text(":")
                                            .Keyword(token::kLoad)
                                            .Text("\"\"")
                                            .Keyword(token::kCode),
                                        Line(20)
                                            .Keyword(token::kClear)
                                            .Number("1E10", 1e10)
                                            .Text(":")
                                            .Keyword(token::kRandomize)
                                            .Keyword(token::kUsr)
                                            .Number("23760.5", 23760.5)};
  const Ready ready = MadeReady(ProgramTape("run", lines) + CodeTape("c", 32768, 10));
  EXPECT_EQ(ready.report.warnings,
            std::vector<std::string>{"t.tap: block 1: \"run\": fixed addresses: line 20: USR "
                                     "23760.5 lies inside the program, which sits 58 bytes higher "
                                     "beside the Interface 1"});
}

TEST(MicrodrivePackTest, AMachineCodeLoaderIsRefusedWithItsProgramNamed) {
  // Blocks 1 and 2 are the program, 3 and 4 the code file its LOAD "" CODE takes, and block 5 a
  // headerless data block.
  const std::string tape =
      ProgramTape("run", {Line(10).Keyword(token::kLoad).Text("\"\"").Keyword(token::kCode)}) +
      CodeTape("loader", 32768, 10) + testing::TapeBlock(0xFF, "headerless");
  // With the third argument true, the refusal goes on to name the program whose loaded code must
  // read the headerless block. Without it (below), only the tape's own problem is given, in the
  // same words as for any stray data block.
  const PackResult packed = PackTapes({{"t.tap", tape}}, "x", true);
  EXPECT_EQ(packed.problem,
            "t.tap: block 5: data block with no header before it; the program \"run\" (t.tap: "
            "block 1) loads it with machine code of its own, which cannot load from a "
            "microdrive: its loader must be changed by hand");
  EXPECT_EQ(PackTapes({{"t.tap", tape}}, "x").problem,
            "t.tap: block 5: data block with no header before it");
}

TEST(MicrodrivePackTest, ListbasicReadsEveryRewrittenProgram) {
  const Ready ready = MadeReady(ProgramTape("run", {Line(10)
                                                        .Keyword(token::kLoad)
                                                        .Text("\"\"")
                                                        .Keyword(token::kScreenString)
                                                        .Text(":")
                                                        .Keyword(token::kLoad)
                                                        .Text("\"\"")
                                                        .Keyword(token::kCode),
                                                    Line(20).Keyword(token::kMerge).Text("\"\"")}) +
                                CodeTape("scr", 16384, 6912) + CodeTape("code", 30000, 10) +
                                ProgramTape("more", {Line(1).Keyword(token::kCls)}));
  // The rewritten "run" is written onto a tape of its own with parameter 2 kept, so listbasic
  // reads exactly the rewritten program.
  const TapeFile& program = ready.files[0].file;
  testing::TempDir dir;
  dir.Write("run.tap", TapeOf(0, "run", program.data, 10, program.parameter2));
  const testing::ToolRun run = testing::Listbasic(dir.PathOf("run.tap"));
  // When the error carries the tool hint, the fuse tools cannot be run here, and the test is
  // skipped rather than failed.
  if (run.error.find(testing::kFuseToolsHint) != std::string::npos) GTEST_SKIP() << run.error;
  ASSERT_TRUE(run.ok()) << run.error << run.errors;
  EXPECT_NE(run.output.find("10 LOAD *\"m\";1;\"scr\"SCREEN$ : LOAD *\"m\";1;\"code\"CODE"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("20 MERGE *\"m\";1;\"more\""), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kestrel

// The names taken from the paths given on the command line: a conversion's
// folder, the image pack makes without -o and its label. Each case has the
// result on POSIX systems, where "\" and ":" are bytes of a name, and the one
// on Windows, where they split the path; the build checks its own.
#include "cli/path_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cli/pack_command.h"
#include "cli/safe_file_name.h"

namespace kestrel {
namespace {

// `path` is the argument given, and `posix` and `windows` are the results expected on each system.
struct NameCase {
  std::string_view path;
  std::string_view posix;
  std::string_view windows;
};

// The choice is made at compile time, so each build checks only the column for its own system.
std::string_view Expected(const NameCase& name_case) {
#ifdef _WIN32
  return name_case.windows;
#else
  return name_case.posix;
#endif
}

// A trailing separator leaves an empty last part. On Windows both slash and backslash split the
// path, and a drive letter's colon ends the part before it. On POSIX only "/" splits, so
// "carts\\games.mdr" stays whole.
TEST(PathNameTest, LastPathPartIsTheNameAfterTheLastSeparatorOrDrive) {
  const NameCase kCases[] = {
      {"games.mdr", "games.mdr", "games.mdr"},
      {"carts/games.mdr", "games.mdr", "games.mdr"},
      {"/carts/games.mdr", "games.mdr", "games.mdr"},
      {"carts//games.mdr", "games.mdr", "games.mdr"},
      {"carts\\games.mdr", "carts\\games.mdr", "games.mdr"},
      {"carts\\sub/games.mdr", "games.mdr", "games.mdr"},
      {"carts/sub\\games.mdr", "sub\\games.mdr", "games.mdr"},
      {"C:games.mdr", "C:games.mdr", "games.mdr"},
      {"C:\\carts\\games.mdr", "C:\\carts\\games.mdr", "games.mdr"},
      {"c:/carts/games.mdr", "games.mdr", "games.mdr"},
      {"\\\\server\\share\\games.mdr", "\\\\server\\share\\games.mdr", "games.mdr"},
      {"//server/share/games.mdr", "games.mdr", "games.mdr"},
      // Bytes that are not UTF-8 (Latin-1) stay as they are.
      {"carts\\\xE9t\xE9.mdr", "carts\\\xE9t\xE9.mdr", "\xE9t\xE9.mdr"},
      {"carts/..", "..", ".."},
      {".", ".", "."},
      {"carts/", "", ""},
      {"carts\\", "carts\\", ""},
      {"/", "", ""},
      {"C:", "C:", ""},
      {"C:\\", "C:\\", ""},
      {"", "", ""},
  };
  for (const NameCase& name_case : kCases) {
    EXPECT_EQ(LastPathPart(name_case.path), Expected(name_case)) << name_case.path;
  }
}

// Unlike LastPathPart, trailing separators are skipped first ("carts/games.mdr//" gives "games").
// ".mdr" is dropped in any case, and other extensions are kept. A name that is empty, "." or ".."
// becomes underscores: "_" for empty or ".", "__" for "..".
TEST(PathNameTest, ConvertFolderIsTheImageNameWithoutMdr) {
  const NameCase kCases[] = {
      {"games.mdr", "games", "games"},
      {"/carts/Games.MDR", "Games", "Games"},
      {"carts/games.mdr//", "games", "games"},
      {"carts/notes.txt", "notes.txt", "notes.txt"},
      {"carts\\games.mdr", "carts\\games", "games"},
      {"carts\\games.mdr\\", "carts\\games.mdr\\", "games"},
      {"C:games.mdr", "C:games", "games"},
      {"C:\\carts\\games.mdr", "C:\\carts\\games", "games"},
      {"\\\\server\\share\\games.mdr", "\\\\server\\share\\games", "games"},
      // Names that would not be a folder of their own.
      {".mdr", "_", "_"},
      {"carts/..", "__", "__"},
      {"carts/./", "_", "_"},
      {"carts\\..", "carts\\..", "__"},
      {"/", "_", "_"},
      {"", "_", "_"},
      {"C:", "C:", "_"},
      {"C:\\", "C:\\", "_"},
  };
  for (const NameCase& name_case : kCases) {
    EXPECT_EQ(FolderNameFor(name_case.path), Expected(name_case)) << name_case.path;
  }
}

// The last part loses its extension, whatever it is, and gets ".mdr", with no folder in front.
// When nothing usable is left (".tap", "..", or a trailing separator), the result is
// "cartridge.mdr". On POSIX "tapes\\" is itself a name, so it becomes "tapes\\.mdr".
TEST(PathNameTest, PackedImageIsTheFirstTapeNameWithMdrInTheCurrentFolder) {
  const NameCase kCases[] = {
      {"Games.TAP", "Games.mdr", "Games.mdr"},
      {"tapes/games.tap", "games.mdr", "games.mdr"},
      {"tapes/games", "games.mdr", "games.mdr"},
      {"tapes\\Games.TAP", "tapes\\Games.mdr", "Games.mdr"},
      {"D:Games.tap", "D:Games.mdr", "Games.mdr"},
      {"D:\\tapes\\Games.tap", "D:\\tapes\\Games.mdr", "Games.mdr"},
      {"\\\\server\\share\\Games.tap", "\\\\server\\share\\Games.mdr", "Games.mdr"},
      {".tap", "cartridge.mdr", "cartridge.mdr"},
      {"tapes/..", "cartridge.mdr", "cartridge.mdr"},
      {"tapes/", "cartridge.mdr", "cartridge.mdr"},
      {"tapes\\", "tapes\\.mdr", "cartridge.mdr"},
      {"D:", "D:.mdr", "cartridge.mdr"},
  };
  for (const NameCase& name_case : kCases) {
    EXPECT_EQ(DefaultCartridgePath(name_case.path), Expected(name_case)) << name_case.path;
  }
}

// The result is the first ten bytes, without padding: "Demo" stays four bytes. On POSIX
// "C:\\carts\\new.mdr" is one name, and its first ten bytes are "C:\\carts\\n".
TEST(PathNameTest, LabelIsTheImageNameWithoutMdrCutToTen) {
  const NameCase kCases[] = {
      {"Demo.MDR", "Demo", "Demo"},
      {"out/Adventures.mdr", "Adventures", "Adventures"},
      {"out/Adventure games.mdr", "Adventure ", "Adventure "},
      {"out\\new.mdr", "out\\new", "new"},
      {"C:new.mdr", "C:new", "new"},
      {"C:\\carts\\new.mdr", "C:\\carts\\n", "new"},
      {"\\\\server\\share\\new.mdr", "\\\\server\\s", "new"},
  };
  for (const NameCase& name_case : kCases) {
    EXPECT_EQ(DefaultLabel(name_case.path), Expected(name_case)) << name_case.path;
  }
}

// Trailing blanks are dropped, "/" becomes "_", and an all-blank name becomes "_". A device name
// (con, nul, aux, or com or lpt with one digit) gets "_" in front, in any case and even before an
// extension. A name only starting with one ("console", "com10", " con") is kept. A leading dot
// also gets "_".
TEST(PathNameTest, AFileNameOfItsOwnIsNeverHiddenNorADevice) {
  const struct {
    std::string spectrum_name;
    std::string file_name;
  } cases[] = {
      {"run       ", "run"},      {"a/b       ", "a_b"},   {"          ", "_"},
      {"con       ", "_con"},     {"CON       ", "_CON"},  {"Nul.bas   ", "_Nul.bas"},
      {"aux .x    ", "_aux .x"},  {"com7      ", "_com7"}, {"LPT0      ", "_LPT0"},
      {"com       ", "com"},      {"com10     ", "com10"}, {"console   ", "console"},
      {" con      ", " con"},  // a blank in front makes another name
      {".hidden   ", "_.hidden"}, {"..        ", "_.."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StandaloneFileName(c.spectrum_name), c.file_name) << c.spectrum_name;
  }
}

}  // namespace
}  // namespace kestrel

// The layers of the source tree, held to their lines: every file under src/
// includes only the headers of its own folder and the folders below it, and
// only the command-line face sees CLI11 and nlohmann-json, in its sources and
// not its headers; libpng is seen by the POSIX platform's sources alone.
//
//   bytes, failure,    the bottom: nothing of the project
//   print, words
//   platform           failure, print
//   tape, syntax,      the core: each other (tape below syntax below
//   cartridge,         cartridge; picture above tape), bytes, print and
//   picture            words; no platform, no face
//   console, cli       the faces: the core, platform, print, words; the
//                      pgm-ctr numbers of failure are the interactive face's
//                      only
//   testkit            the core, words and failure (tests and tools only)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"bytes", {"bytes"}},
    {"failure", {"failure"}},
    {"print", {"print"}},
    {"words", {"words"}},
    {"platform", {"platform", "failure", "print"}},
    {"tape", {"tape", "bytes", "print", "words"}},
    {"syntax", {"syntax", "tape", "bytes", "words"}},
    {"cartridge", {"cartridge", "tape", "syntax", "bytes", "print", "words"}},
    {"picture", {"picture", "tape", "bytes"}},
    {"console",
     {"console", "cartridge", "tape", "syntax", "picture", "bytes", "print", "words", "platform",
      "failure"}},
    {"cli",
     {"cli", "cartridge", "tape", "syntax", "picture", "bytes", "print", "words", "platform"}},
    {"testkit",
     {"testkit", "cartridge", "tape", "syntax", "picture", "bytes", "print", "words", "failure"}},
};

// The project headers and the outside libraries a file includes.
struct Includes {
  std::vector<std::string> folders;    // "cartridge" for "cartridge/scan_cartridge.h"
  std::vector<std::string> libraries;  // "CLI" for <CLI/CLI.hpp>, "nlohmann", "png" for <png.h>
};

Includes IncludesOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  Includes includes;
  const std::regex project(R"re(#\s*include\s*"([^/"]+)/)re");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), project);
       it != std::sregex_iterator(); ++it) {
    includes.folders.push_back((*it)[1]);
  }
  const std::regex library(R"re(#\s*include\s*<(CLI|nlohmann|png)[/.])re");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), library);
       it != std::sregex_iterator(); ++it) {
    includes.libraries.push_back((*it)[1]);
  }
  return includes;
}

TEST(LayersTest, EveryFileIncludesOnlyItsOwnLayerAndThoseBelow) {
  const fs::path src = fs::path(KESTREL_SOURCE_DIR) / "src";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".cc" && path.extension() != ".h") continue;
    const fs::path relative = fs::relative(path, src);
    const std::string folder = relative.begin()->string();
    if (folder == "main.cc") continue;  // the entry point joins the faces
    SCOPED_TRACE(relative.string());
    ++files;
    const auto allowed = kMayInclude.find(folder);
    ASSERT_NE(allowed, kMayInclude.end()) << "a folder with no place among the layers";
    const Includes includes = IncludesOf(path);
    for (const std::string& included : includes.folders) {
      EXPECT_TRUE(allowed->second.contains(included)) << "includes a header of " << included;
    }
    for (const std::string& library : includes.libraries) {
      const bool allowed_here = library == "png"
                                    ? relative.parent_path() == fs::path("platform") / "posix"
                                    : folder == "cli" && path.extension() == ".cc";
      EXPECT_TRUE(allowed_here) << "includes the outside library " << library;
    }
  }
  EXPECT_GT(files, 50);  // the tree was found and read
}

// The test itself tells a file that breaks the lines.
TEST(LayersTest, AnIncludeAcrossTheLinesIsFound) {
  const fs::path file = fs::temp_directory_path() / "kestrel_layers_probe.h";
  std::ofstream(file) << "#include \"console/screen.h\"\n#include <nlohmann/json.hpp>\n"
                         "#include <png.h>\n#include <pngconf.h>\n";
  const Includes includes = IncludesOf(file);
  fs::remove(file);
  EXPECT_EQ(includes.folders, std::vector<std::string>{"console"});
  EXPECT_EQ(includes.libraries, (std::vector<std::string>{"nlohmann", "png"}));
  EXPECT_FALSE(kMayInclude.at("cartridge").contains("console"));
  EXPECT_FALSE(kMayInclude.at("platform").contains("cartridge"));
  EXPECT_FALSE(kMayInclude.at("words").contains("cartridge"));
}

}  // namespace
}  // namespace kestrel

/*
 * Walks `folder` recursively and maps each entry's path relative to it to its bytes, so that what
 * two runs wrote compares as one map.
 */
#include "support/folder_tree.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrel::testing {

std::map<std::string, std::string> TreeFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      // The trailing slash keeps a folder apart from a file of the same name, and it records empty
      // folders.
      files[relative + "/"] = "";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[relative] = bytes.str();
  }
  return files;
}

}  // namespace kestrel::testing

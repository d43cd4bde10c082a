#include "cli/path_name.h"

#include <filesystem>
#include <string>

namespace kestrel {

bool IsPathSeparator(char byte) {
  return byte == '/' || byte == static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string_view LastPathPart(std::string_view path) {
#ifdef _WIN32
  // Each byte is widened as it is, so that no code page can turn the name
  // down or change it: the separators and drive letters that split a path
  // are ASCII, at the same places in the wide copy as in the bytes.
  std::wstring wide(path.size(), L'\0');
  for (size_t i = 0; i < path.size(); ++i) wide[i] = static_cast<unsigned char>(path[i]);
  const size_t length = std::filesystem::path(std::move(wide)).filename().native().size();
#else
  const size_t length = std::filesystem::path(path).filename().native().size();
#endif
  // The last part is the end of the path as given: nothing is rewritten.
  return path.substr(path.size() - length);
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
  if (folder == ".") return std::string(name);
  // No "/" after a separator already there, or after a drive ("C:") on
  // Windows: where the last part of the path is empty.
  const bool separated = !folder.empty() && LastPathPart(folder).empty();
  return std::string(folder) + (separated ? "" : "/") + std::string(name);
}

}  // namespace kestrel

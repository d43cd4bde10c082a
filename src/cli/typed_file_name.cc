/*
 * Turns text typed on the command line into file names through TypedName. When a name is refused,
 * it prints one line on standard error, built from the image name, a refusal phrase and the
 * kTooLong ending. TypedFileNames checks each typed name in turn and gives none at the first
 * refusal. It drops repeats while keeping the order in which names were first typed.
 */
#include "cli/typed_file_name.h"

#include <algorithm>
#include <cstdio>

#include "words/typed_name.h"

namespace kestrel {
namespace {

constexpr char kTooLong[] = ": a name has at most 10 bytes";

// A name as the user typed it, in quotes unless it already is.
std::string AsTyped(const std::string& typed) {
  const bool quoted = typed.size() >= 2 && typed.front() == '"' && typed.back() == '"';
  // A single lone quote counts as unquoted and is wrapped, so it shows as three quote characters.
  return quoted ? typed : "\"" + typed + "\"";
}

std::optional<std::string> Named(const std::string& image, const std::string& typed,
                                 const std::string& refusal) {
  std::optional<std::string> name = TypedName(typed);
  if (!name) std::fprintf(stderr, "%s: %s%s\n", image.c_str(), refusal.c_str(), kTooLong);
  return name;
}

}  // namespace

std::optional<std::string> TypedFileName(const std::string& image, const std::string& typed) {
  return Named(image, typed, "no file named " + AsTyped(typed));
}

std::optional<std::vector<std::string>> TypedFileNames(const std::string& image,
                                                       const std::vector<std::string>& typed) {
  std::vector<std::string> names;
  for (const std::string& one : typed) {
    const std::optional<std::string> name = TypedFileName(image, one);
    if (!name) return std::nullopt;
    // The linear search keeps first-typed order: typing a, b, a gives a, b.
    if (std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
  }
  return names;
}

std::optional<std::string> TypedNewFileName(const std::string& image, const std::string& typed) {
  return Named(image, typed, AsTyped(typed) + " cannot be a file's name");
}

}  // namespace kestrel

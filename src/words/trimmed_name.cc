/*
 * Cuts trailing spaces only and returns a view into the caller's string.
 */
#include "words/trimmed_name.h"

namespace kestrel {

std::string_view TrimmedName(std::string_view name) {
  const size_t kept = name.find_last_not_of(' ');
  // npos means the name is empty or all blanks, which gives an empty view.
  return name.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
}

}  // namespace kestrel

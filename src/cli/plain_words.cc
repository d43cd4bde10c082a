/*
 * Turns an errno value into the system's generic-category message, with its first letter lowered
 * so it reads mid-sentence.
 */
#include "cli/plain_words.h"

#include <cctype>
#include <system_error>

namespace kestrel {

std::string ErrnoWords(int err) {
  std::string words = std::error_code(err, std::generic_category()).message();
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

}  // namespace kestrel

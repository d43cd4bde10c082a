/*
 * Only a count of exactly 1 takes the singular; 0 and negative counts take the plural.
 */
#include "words/plural.h"

namespace kestrel {

std::string Plural(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace kestrel

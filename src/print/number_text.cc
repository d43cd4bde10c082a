#include "print/number_text.h"

#include <string>

namespace kestrel {

std::string NumberText(int64_t value) {
  // The magnitude of the most negative value has no int64_t of its own.
  const uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return (value < 0 ? "-" : " ") + std::to_string(magnitude);
}

}  // namespace kestrel

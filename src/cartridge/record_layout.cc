#include "cartridge/record_layout.h"

#include <algorithm>

namespace kestrel {

std::optional<std::vector<int>> LayRecords(std::vector<bool>& free, int records) {
  const int positions = static_cast<int>(free.size());
  if (records < 0 || std::count(free.begin(), free.end(), true) < records) return std::nullopt;
  std::vector<int> laid;
  laid.reserve(static_cast<size_t>(records));
  int previous = -1;
  for (int number = 0; number < records; ++number) {
    int chosen = -1;
    if (previous < 0) {
      chosen = static_cast<int>(std::find(free.begin(), free.end(), true) - free.begin());
    } else {
      // Two further on first; the position right after the previous one
      // comes last, once round the whole loop.
      for (int step = 2; step <= positions + 1 && chosen < 0; ++step) {
        const int position = (previous + step) % positions;
        if (free[static_cast<size_t>(position)]) chosen = position;
      }
    }
    free[static_cast<size_t>(chosen)] = false;
    laid.push_back(chosen);
    previous = chosen;
  }
  return laid;
}

}  // namespace kestrel

/*
 * Joins ascending numbers with commas and collapses each run of consecutive values to first-last.
 */
#include "words/number_ranges.h"

namespace kestrel {

std::string NumberRanges(const std::vector<int>& numbers) {
  if (numbers.empty()) return "none";
  std::string text;
  for (size_t start = 0; start < numbers.size();) {
    size_t end = start;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[start]);
    if (end > start) {
      text += '-';
      text += std::to_string(numbers[end]);
    }
    start = end + 1;
  }
  return text;
}

}  // namespace kestrel

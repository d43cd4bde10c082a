// Numbers listed for people, runs of consecutive ones joined: the sectors and
// records the reports name.
#ifndef KESTREL_WORDS_NUMBER_RANGES_H_
#define KESTREL_WORDS_NUMBER_RANGES_H_

#include <string>
#include <vector>

namespace kestrel {

// "0-119, 125" from ascending numbers; "none" for no numbers.
std::string NumberRanges(const std::vector<int>& numbers);

}  // namespace kestrel

#endif  // KESTREL_WORDS_NUMBER_RANGES_H_

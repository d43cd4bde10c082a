/*
 * Counts the processors this process may run on from its affinity mask, and falls back to one when
 * the mask cannot be read or is zero.
 */
#include "platform/processor_count.h"

#include <windows.h>

#include <bit>

namespace kestrel {

int UsableProcessorCount() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
    const int count = std::popcount(static_cast<unsigned long long>(process_mask));
    if (count > 0) return count;
  }
  return 1;
}

}  // namespace kestrel

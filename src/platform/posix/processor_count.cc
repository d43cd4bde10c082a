/*
 * Counts the processors this process may use, from its affinity mask first, else the hardware's
 * count, never below 1.
 */
#include "platform/processor_count.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kestrel {

int UsableProcessorCount() {
  cpu_set_t cpus;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
    const int count = CPU_COUNT(&cpus);
    if (count > 0) return count;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace kestrel

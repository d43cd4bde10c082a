// How many processors the program may run on at once.
#ifndef KESTREL_PLATFORM_PROCESSOR_COUNT_H_
#define KESTREL_PLATFORM_PROCESSOR_COUNT_H_

namespace kestrel {

// The processors this process may use (its affinity where the system has
// one), at least 1.
int UsableProcessorCount();

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_PROCESSOR_COUNT_H_

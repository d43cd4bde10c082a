/*
 * Supplies the default batch thread count from the processor count the platform reports.
 */
#include "cli/batch_runner.h"

#include "platform/processor_count.h"

namespace kestrel {

int DefaultJobs() { return UsableProcessorCount(); }

}  // namespace kestrel

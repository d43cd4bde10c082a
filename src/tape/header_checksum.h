// Completes a staged header block with its checksum.
#ifndef KESTREL_TAPE_HEADER_CHECKSUM_H_
#define KESTREL_TAPE_HEADER_CHECKSUM_H_

#include "console/scratch_memory.h"

namespace kestrel {

// Stores at `target` the XOR of the scratch bytes from `first` to `last`
// inclusive.
void StoreHeaderChecksum(ScratchMemory& scratch, int first, int last, int target);

}  // namespace kestrel

#endif  // KESTREL_TAPE_HEADER_CHECKSUM_H_

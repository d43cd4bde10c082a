/*
 * Computes a header block's checksum in scratch memory: the XOR of the staged bytes, stored at the
 * target.
 */
#include "tape/header_checksum.h"

namespace kestrel {

void StoreHeaderChecksum(ScratchMemory& scratch, int first, int last, int target) {
  int checksum = 0;
  for (int address = first; address <= last; ++address) checksum ^= scratch.PeekScratch(address);
  scratch.PokeScratch(target, checksum);
}

}  // namespace kestrel

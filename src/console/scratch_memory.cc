/*
 * Backs poke and peek with one 65536-byte array; both go through Index, so an address outside the
 * range fails the same way for either call.
 */
#include "console/scratch_memory.h"

#include <cmath>

#include "platform/failure.h"
#include "platform/program_location.h"

namespace kestrel {
namespace {

// The index of an address: rounded, checked, negative ones counted from the top.
size_t Index(double address) {
  const double rounded = std::nearbyint(address);
  // The test is written as a negated range check, so a NaN address fails as well.
  if (!(rounded >= -32768 && rounded <= 65535)) Fail(error::kOverflow, location::kScratchMemory);
  // Negative addresses wrap to the top half: -1 becomes 65535 and -32768 becomes 32768.
  return static_cast<size_t>(rounded < 0 ? rounded + 65536 : rounded);
}

}  // namespace

void ScratchMemory::PokeScratch(double address, double value) {
  const size_t index = Index(address);
  const double rounded = std::nearbyint(value);
  if (!(rounded >= 0 && rounded <= 255)) Fail(error::kOverflow, location::kScratchMemory);
  bytes_[index] = static_cast<uint8_t>(rounded);
}

uint8_t ScratchMemory::PeekScratch(double address) const { return bytes_[Index(address)]; }

}  // namespace kestrel

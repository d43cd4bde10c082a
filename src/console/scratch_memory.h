// The 64 KiB scratch memory in which tape blocks are assembled.
#ifndef KESTREL_CONSOLE_SCRATCH_MEMORY_H_
#define KESTREL_CONSOLE_SCRATCH_MEMORY_H_

#include <array>
#include <cstdint>

namespace kestrel {

class ScratchMemory {
 public:
  // Addresses and values are rounded to the nearest whole number (halves to
  // even). Addresses run from -32768 (meaning 32768) to 65535 and values from
  // 0 to 255; anything else fails with code 6 and stores nothing.
  void PokeScratch(double address, double value);
  uint8_t PeekScratch(double address) const;

 private:
  std::array<uint8_t, 65536> bytes_{};
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_SCRATCH_MEMORY_H_

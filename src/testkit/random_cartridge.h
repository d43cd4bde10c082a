// Cartridges made at random from a seed, as varied as the ones that
// circulate: files of every kind and size, programs with microdrive forms of
// every shape, records scrambled, sectors decayed, duplicate and garbage
// records, records lost. The same seed gives the same image everywhere, so a
// seed names a cartridge for comparisons between builds and systems.
#ifndef KESTREL_TESTKIT_RANDOM_CARTRIDGE_H_
#define KESTREL_TESTKIT_RANDOM_CARTRIDGE_H_

#include <cstdint>
#include <string>

namespace kestrel {

std::string RandomCartridge(uint32_t seed);

}  // namespace kestrel

#endif  // KESTREL_TESTKIT_RANDOM_CARTRIDGE_H_

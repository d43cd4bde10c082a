// Tape image bytes made by the tests themselves, without the program under
// test: blocks with their length and checksum, and the header and data blocks
// of one file.
#ifndef KESTREL_TESTS_SUPPORT_TAPE_BYTES_H_
#define KESTREL_TESTS_SUPPORT_TAPE_BYTES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::testing {

// `seed` XORed with every byte: a block's checksum when `seed` is its flag.
uint8_t Xor(std::string_view bytes, uint8_t seed);

// A tape block: its length (flag, payload and checksum), the flag, the
// payload and the XOR of flag and payload.
std::string TapeBlock(uint8_t flag, std::string_view payload);

// The header block and the data block of one file: the header holds the
// type, the name blank padded to 10 bytes, the length of `data` and the two
// parameters, each word low byte first.
std::string TapeOf(int type, std::string_view name, std::string_view data, int parameter1,
                   int parameter2);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_TAPE_BYTES_H_

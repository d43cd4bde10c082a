// src/bytes: the byte-level helpers every binary format shares, header only
// and below everything else: two-byte values low byte first, as the Spectrum
// keeps them in file headers, sectors and tape blocks.
//
// Two-byte values as the Spectrum, the Interface 1 and the tape format keep
// them: low byte first. Every reader and writer of such a value, in a file
// header, a sector or a tape block, goes through these.
#ifndef KESTREL_BYTES_LITTLE_ENDIAN_H_
#define KESTREL_BYTES_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrel::little_endian {

// The value (0 to 65535) of the two bytes at `at`; the caller has checked
// that both exist.
inline int ReadWord(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) + 256 * static_cast<uint8_t>(bytes[at + 1]);
}

// Writes the low 16 bits of `value` over the two bytes at `at`.
inline void PutWord(std::span<char> bytes, size_t at, int64_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Appends the low 16 bits of `value`.
inline void AppendWord(std::string& bytes, int64_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace kestrel::little_endian

#endif  // KESTREL_BYTES_LITTLE_ENDIAN_H_

// The 9-byte header at the front of files saved with the Interface 1's SAVE
// syntax (types 0 to 3): type, data length, start address, program length and
// autostart line, each two-byte value low byte first. Data files (written
// through streams) have none.
#ifndef KESTREL_TAPE_FILE_HEADER_H_
#define KESTREL_TAPE_FILE_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrel::file_header {

inline constexpr size_t kFileType = 0;
inline constexpr size_t kDataLength = 1;
inline constexpr size_t kStartAddress = 3;
inline constexpr size_t kProgramLength = 5;
inline constexpr size_t kAutostartLine = 7;
inline constexpr size_t kSize = 9;

inline constexpr int kProgram = 0;
inline constexpr int kNumberArray = 1;
inline constexpr int kCharacterArray = 2;
inline constexpr int kBytes = 3;

// Files of types 0 to 3 carry the header; any other first byte marks a data file.
constexpr bool IsHeaderType(int file_type) { return file_type >= kProgram && file_type <= kBytes; }

// An autostart line of 32768 or more means the program does not start itself.
inline constexpr int kNoAutostart = 32768;

// The two-byte value at `offset` of `file`, low byte first; the caller has
// checked that both bytes exist.
inline int WordAt(std::string_view file, size_t offset) {
  return static_cast<uint8_t>(file[offset]) + 256 * static_cast<uint8_t>(file[offset + 1]);
}

}  // namespace kestrel::file_header

#endif  // KESTREL_TAPE_FILE_HEADER_H_

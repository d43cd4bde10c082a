// The 9-byte header at the front of files saved with the Interface 1's SAVE
// syntax (types 0 to 3): type, data length, start address, program length and
// autostart line, each two-byte value low byte first. Data files (written
// through streams) have none.
#ifndef KESTREL_TAPE_FILE_HEADER_H_
#define KESTREL_TAPE_FILE_HEADER_H_

#include <cstddef>

namespace kestrel::file_header {

inline constexpr size_t kFileType = 0;
inline constexpr size_t kDataLength = 1;
inline constexpr size_t kStartAddress = 3;
inline constexpr size_t kProgramLength = 5;
inline constexpr size_t kAutostartLine = 7;
inline constexpr size_t kSize = 9;

inline constexpr int kProgram = 0;
inline constexpr int kBytes = 3;

// Programs (0), number and character arrays (1, 2) and bytes (3) carry the
// header; any other first byte marks a data file.
constexpr bool IsHeaderType(int file_type) { return file_type >= kProgram && file_type <= kBytes; }

// An autostart line of 32768 or more means the program does not start itself.
inline constexpr int kNoAutostart = 32768;

}  // namespace kestrel::file_header

#endif  // KESTREL_TAPE_FILE_HEADER_H_

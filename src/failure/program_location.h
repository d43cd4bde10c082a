// The pgm-ctr numbers of the failure stop. Each stream has a role number and
// each operation on it an offset, so that a number names both the file and what
// was being done to it (3403: writing a per-file tape image). Operations that
// touch no stream have numbers of their own.
#ifndef KESTREL_FAILURE_PROGRAM_LOCATION_H_
#define KESTREL_FAILURE_PROGRAM_LOCATION_H_

namespace kestrel::location {

// Stream roles.
inline constexpr int kCartridgeImage = 2100;
inline constexpr int kCatalogue = 2200;
inline constexpr int kExtractedFile = 2300;
inline constexpr int kCombinedTape = 3100;
inline constexpr int kFileTape = 3400;

// Operation offsets within a role.
inline constexpr int kOpen = 1;
inline constexpr int kRead = 2;
inline constexpr int kWrite = 3;
inline constexpr int kClose = 4;

// Operations without a stream.
inline constexpr int kSetColours = 1201;
inline constexpr int kMakeWorkDirectory = 1312;
inline constexpr int kEnterWorkDirectory = 1313;
inline constexpr int kLeaveWorkDirectory = 1314;
inline constexpr int kLockStartDirectory = 1315;
inline constexpr int kHeaderField = 2250;  // a catalogue field past the image's end

}  // namespace kestrel::location

#endif  // KESTREL_FAILURE_PROGRAM_LOCATION_H_

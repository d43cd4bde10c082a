// The ".tzx" tape image (version 1.20), written here alone: the 10-byte
// signature "ZXTape!", 0x1A, major 1, minor 20, then blocks, each an ID byte
// and its body. Written are:
//   0x32 archive info  the length of what follows (two bytes), a count of
//                      texts, each an ID byte, a length byte and the text
//                      (0x00 title, 0x08 origin, 0xFF comment)
//   0x33 hardware      a count, then per entry its type, its ID and what the
//                      tape does with it
//   0x30 text          a length byte and the text
//   0x10 standard      the pause after the block in milliseconds and the
//        speed data    length of its bytes (two bytes each), then the bytes
//                      of one ".tap" block: flag, payload and checksum
// Two-byte values are low byte first; texts are at most 255 bytes.
#ifndef KESTREL_TAPE_TZX_IMAGE_H_
#define KESTREL_TAPE_TZX_IMAGE_H_

#include <span>
#include <string>
#include <string_view>

namespace kestrel {

namespace tzx {
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 20;
inline constexpr unsigned char kStandardSpeedBlock = 0x10;
inline constexpr unsigned char kTextBlock = 0x30;
inline constexpr unsigned char kArchiveInfoBlock = 0x32;
inline constexpr unsigned char kHardwareBlock = 0x33;
// The pause after every data block, as after a SAVE on tape.
inline constexpr int kPauseMilliseconds = 1000;
inline constexpr size_t kMaxTextLength = 255;
}  // namespace tzx

// The texts of the archive info block; a longer one is cut to 255 bytes.
struct TzxArchiveInfo {
  std::string_view title;
  std::string_view origin;
  std::string_view comment;
};

// The text a file's blocks are described by: its kind and its name as the
// header block of `file_tape` (one file's ".tap" blocks) tells them,
// "Program: run", "Bytes: screen"; bytes outside printable ASCII escaped.
std::string TzxFileDescription(std::string_view file_tape);

// A TZX image of files from a ZX Microdrive: the archive info, a hardware
// block naming the Microdrive, then for each of `file_tapes` (one file's
// ".tap" blocks each) its description and its blocks, the bytes of each the
// same as in the ".tap". A block of a ".tap" cut short by its end is left
// out.
std::string MakeTzxImage(const TzxArchiveInfo& info, std::span<const std::string_view> file_tapes);

}  // namespace kestrel

#endif  // KESTREL_TAPE_TZX_IMAGE_H_

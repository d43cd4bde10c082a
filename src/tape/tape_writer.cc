/*
 * Copies one converted file's tape bytes into both its own numbered image and the shared combined
 * image. The staged bytes come first, read from scratch memory. Next comes the extracted file's
 * data from data_offset onward, in fixed-size pieces. The data checksum byte comes last.
 */
#include "tape/tape_writer.h"

#include "platform/number_text.h"
#include "platform/program_location.h"
#include "tape/tape_block.h"

namespace kestrel {
namespace {

// The data part moves through memory in pieces of this size, never whole.
constexpr size_t kCopyPiece = 8 * 1024;

}  // namespace

std::string TapeImageName(int file_index) { return "tap" + NumberText(file_index) + ".tap"; }

void WriteTapeImages(TapeConversion& conversion, int64_t data_offset, uint8_t data_checksum,
                     int file_index) {
  ByteFile own =
      conversion.directory.CreateByteFile(TapeImageName(file_index), location::kFileTape);
  auto write_both = [&](std::string_view bytes) {
    conversion.combined_tape.WriteBytes(bytes);
    own.WriteBytes(bytes);
  };

  std::string staged;
  for (int address = kStagingFirst; address < kStagingFirst + kStagedBytes; ++address) {
    staged.push_back(static_cast<char>(conversion.scratch.PeekScratch(address)));
  }
  write_both(staged);

  ByteFile& extracted = conversion.extracted;
  extracted.Seek(static_cast<uint64_t>(data_offset));
  while (!extracted.AtEnd()) {
    const std::string piece = extracted.ReadBytes(kCopyPiece);
    // An empty read also ends the copy, so the loop cannot spin if AtEnd stays false with nothing
    // left to read.
    if (piece.empty()) break;
    write_both(piece);
  }

  write_both(std::string(1, static_cast<char>(data_checksum)));
  // Only the per-file image is closed here; the combined image stays open for the files that
  // follow.
  own.Close();
}

}  // namespace kestrel

#include "console/work_directory_outputs.h"

#include "failure/program_location.h"
#include "print/number_text.h"

namespace kestrel {

namespace {

// "FILE 1.txt", "FILE 12.txt": the name of a file's extracted file.
std::string ExtractedFileName(int file_index) { return "FILE" + NumberText(file_index) + ".txt"; }

// "tap 1.tap": the name of a file's own tape image.
std::string TapeImageName(int file_index) { return "tap" + NumberText(file_index) + ".tap"; }

}  // namespace

void WorkDirectoryOutputs::BeginFile(int file_index, std::string_view) {
  extracted_.Close();
  // Created empty: nothing of an older file of the same name can remain.
  extracted_ = work_.CreateByteFile(ExtractedFileName(file_index), location::kExtractedFile);
}

void WorkDirectoryOutputs::WriteExtracted(int, std::string_view bytes) {
  extracted_.WriteBytes(bytes);
  extracted_.Close();
}

void WorkDirectoryOutputs::WriteTape(int file_index, std::string_view blocks) {
  ByteFile own = work_.CreateByteFile(TapeImageName(file_index), location::kFileTape);
  combined_tape_.WriteBytes(blocks);
  own.WriteBytes(blocks);
  own.Close();
}

void WorkDirectoryOutputs::Close() {
  extracted_.Close();
  catalogue_.Close();
  combined_tape_.Close();
}

}  // namespace kestrel

/*
 * Keeps in memory what the scan writes, one ScannedFile per file at index number minus one, and
 * appends each file's tape blocks to one combined tape in the order they are written.
 */
#include "cli/memory_outputs.h"

namespace kestrel {

ScannedFile& MemoryOutputs::File(int file_index) {
  // The scan numbers files 1, 2, 3... and writes each before the next begins.
  return files_[static_cast<size_t>(file_index - 1)];
}

void MemoryOutputs::BeginFile(int file_index, std::string_view name) {
  files_.resize(static_cast<size_t>(file_index));
  ScannedFile& file = File(file_index);
  file.index = file_index;
  file.name = std::string(name);
}

void MemoryOutputs::WriteExtracted(int file_index, std::string_view bytes) {
  File(file_index).extracted = std::string(bytes);
}

void MemoryOutputs::WriteTape(int file_index, std::string_view blocks) {
  File(file_index).tape = std::string(blocks);
  // Calls come in file order, so "tape.tap" holds the tapes in that order.
  combined_tape_.append(blocks);
}

}  // namespace kestrel

// Where a command-line run puts what the scan makes: in memory, so that a
// cartridge's folder is written only once its scan has ended and its file
// count (the width of the file numbers) is known. A cartridge's outputs are
// at most a few hundred kilobytes.
#ifndef KESTREL_CLI_MEMORY_OUTPUTS_H_
#define KESTREL_CLI_MEMORY_OUTPUTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/scan_outputs.h"
#include "cli/text_buffer.h"

namespace kestrel {

// One file of the cartridge as the scan wrote it.
struct ScannedFile {
  int index = 0;
  std::string name;                 // the 10-byte Spectrum name
  std::string extracted;            // its bytes: "NN name.bin"
  std::optional<std::string> tape;  // its own tape image, when it has one
};

class MemoryOutputs : public ScanOutputs {
 public:
  explicit MemoryOutputs(std::string_view line_end) : catalogue_(line_end) {}

  TextSink& Catalogue() override { return catalogue_; }
  void BeginFile(int file_index, std::string_view name) override;
  void WriteExtracted(int file_index, std::string_view bytes) override;
  void WriteTape(int file_index, std::string_view blocks) override;

  TextBuffer& catalogue() { return catalogue_; }
  const TextBuffer& catalogue() const { return catalogue_; }
  const std::string& combined_tape() const { return combined_tape_; }
  const std::vector<ScannedFile>& files() const { return files_; }

 private:
  ScannedFile& File(int file_index);

  TextBuffer catalogue_;
  std::string combined_tape_;  // "tape.tap": every file's blocks in turn
  std::vector<ScannedFile> files_;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_MEMORY_OUTPUTS_H_

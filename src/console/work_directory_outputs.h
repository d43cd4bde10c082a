// Where the interactive program puts what the scan makes: "catalog.txt" and
// "tape.tap" in the start directory, and "FILE n.txt" and "tap n.tap" for
// each file in the work directory "tap&data".
#ifndef KESTREL_CONSOLE_WORK_DIRECTORY_OUTPUTS_H_
#define KESTREL_CONSOLE_WORK_DIRECTORY_OUTPUTS_H_

#include <string>

#include "cartridge/scan_outputs.h"
#include "platform/byte_file.h"
#include "platform/directory.h"
#include "platform/text_file.h"

namespace kestrel {

class WorkDirectoryOutputs : public ScanOutputs {
 public:
  // `work` is the work directory; the catalogue and the combined tape (not
  // open in the catalogue mode) were opened in the start directory.
  WorkDirectoryOutputs(const Directory& work, TextFile catalogue, ByteFile combined_tape)
      : work_(work), catalogue_(std::move(catalogue)), combined_tape_(std::move(combined_tape)) {}

  TextSink& Catalogue() override { return catalogue_; }
  void BeginFile(int file_index, std::string_view name) override;
  void WriteExtracted(int file_index, std::string_view bytes) override;
  void WriteTape(int file_index, std::string_view blocks) override;

  // Closes every stream, so that bytes still buffered reach the disk now and
  // a disk that refuses them stops the program with its failure.
  void Close();

 private:
  const Directory& work_;
  TextFile catalogue_;
  ByteFile combined_tape_;  // "tape.tap"
  ByteFile extracted_;      // the current file's "FILE n.txt"
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_WORK_DIRECTORY_OUTPUTS_H_

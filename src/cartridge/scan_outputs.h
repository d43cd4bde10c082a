// Where the scan puts what it makes: the catalogue, each file's extracted
// bytes and its tape blocks. A face decides the names and folders.
#ifndef KESTREL_CARTRIDGE_SCAN_OUTPUTS_H_
#define KESTREL_CARTRIDGE_SCAN_OUTPUTS_H_

#include <string_view>

#include "print/text_sink.h"

namespace kestrel {

class ScanOutputs {
 public:
  virtual ~ScanOutputs() = default;
  // The catalogue's text sink.
  virtual TextSink& Catalogue() = 0;
  // File `file_index` starts: its extracted file is created, empty.
  virtual void BeginFile(int file_index, std::string_view name) = 0;
  // The file's extracted bytes, written once, after BeginFile.
  virtual void WriteExtracted(int file_index, std::string_view bytes) = 0;
  // The file's two tape blocks: its own tape image, and the same bytes
  // appended to the combined one.
  virtual void WriteTape(int file_index, std::string_view blocks) = 0;
};

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_SCAN_OUTPUTS_H_

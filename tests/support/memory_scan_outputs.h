// Where the fuzz targets let the scan put what it makes: memory. The catalogue
// is kept as a text file holds it (items appended unchanged, lines ended by
// CR LF) and also as lines of items, so that a reading of it cannot be misled
// by a name that holds line ends. Each file's extracted bytes and tape blocks
// are kept with the number of times each was written, and the first call
// that breaks the order the scan promises (files begun one by one from 1,
// each written once, after it was begun) is noted.
//
// Header-only, so that a fuzz target, built from its one source file, can
// use it.
#ifndef KESTREL_TESTS_SUPPORT_MEMORY_SCAN_OUTPUTS_H_
#define KESTREL_TESTS_SUPPORT_MEMORY_SCAN_OUTPUTS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cartridge/scan_outputs.h"
#include "print/text_sink.h"

namespace kestrel::testing {

// The catalogue as a text file: no width, CR LF line ends.
class MemoryCatalogue : public TextSink {
 public:
  using Line = std::vector<std::string>;

  bool IsScreen() const override { return false; }
  int Column() const override { return column_; }
  void Write(std::string_view bytes) override {
    text_.append(bytes);
    column_ += static_cast<int>(bytes.size());
    current_.emplace_back(bytes);
  }
  void LineEnd() override {
    text_.append("\r\n");
    column_ = 0;
    lines_.push_back(std::move(current_));
    current_.clear();
  }

  // Every byte, as "catalog.txt" holds it.
  const std::string& text() const { return text_; }
  // The ended lines, each as the items written on it.
  const std::vector<Line>& lines() const { return lines_; }
  // Items written since the last line end.
  const Line& open_line() const { return current_; }

 private:
  std::string text_;
  int column_ = 0;
  std::vector<Line> lines_;
  Line current_;
};

struct MemoryFile {
  int index = 0;
  std::string name;
  int extracted_writes = 0;
  std::string extracted;
  int tape_writes = 0;
  std::string tape;  // the file's own tape image
};

class MemoryScanOutputs : public ScanOutputs {
 public:
  TextSink& Catalogue() override { return catalogue_; }

  void BeginFile(int file_index, std::string_view name) override {
    if (file_index != static_cast<int>(files_.size()) + 1) {
      Note("file " + std::to_string(file_index) + " begun after file " +
           std::to_string(files_.size()));
    }
    MemoryFile file;
    file.index = file_index;
    file.name = std::string(name);
    files_.push_back(std::move(file));
  }

  void WriteExtracted(int file_index, std::string_view bytes) override {
    MemoryFile* file = Current(file_index, "extracted bytes");
    if (file == nullptr) return;
    if (++file->extracted_writes > 1) Note("extracted bytes written twice");
    file->extracted.assign(bytes);
  }

  void WriteTape(int file_index, std::string_view blocks) override {
    MemoryFile* file = Current(file_index, "tape blocks");
    if (file == nullptr) return;
    if (file->extracted_writes == 0) Note("tape blocks written before the extracted bytes");
    if (++file->tape_writes > 1) Note("tape blocks written twice");
    file->tape.assign(blocks);
    combined_tape_.append(blocks);
  }

  const MemoryCatalogue& catalogue() const { return catalogue_; }
  const std::vector<MemoryFile>& files() const { return files_; }
  // "tape.tap": the blocks of every WriteTape, in the order written.
  const std::string& combined_tape() const { return combined_tape_; }
  // The first call out of order, or empty.
  const std::string& order_fault() const { return order_fault_; }

 private:
  // The file being written: the last one begun, which the call must name.
  MemoryFile* Current(int file_index, std::string_view what) {
    if (files_.empty() || files_.back().index != file_index) {
      Note(std::string(what) + " for file " + std::to_string(file_index) +
           ", which is not the file begun last");
      return nullptr;
    }
    return &files_.back();
  }
  void Note(std::string fault) {
    if (order_fault_.empty()) order_fault_ = std::move(fault);
  }

  MemoryCatalogue catalogue_;
  std::vector<MemoryFile> files_;
  std::string combined_tape_;
  std::string order_fault_;
};

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_MEMORY_SCAN_OUTPUTS_H_

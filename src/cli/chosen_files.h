// The files an extraction takes from a cartridge, kept as the scan converts
// them: only those of the names asked for (or every file), each with the
// catalogue's own lines on what became of it. The scan runs as a conversion
// does, so that a file's bytes and tape are what convert writes for it.
#ifndef KESTREL_CLI_CHOSEN_FILES_H_
#define KESTREL_CLI_CHOSEN_FILES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/scan_outputs.h"
#include "cartridge/scan_report.h"
#include "cli/problem.h"
#include "cli/text_buffer.h"

namespace kestrel {

struct ChosenFile {
  int index = 0;                    // its number in the catalogue
  std::string name;                 // the 10-byte Spectrum name
  std::string extracted;            // its bytes, convert's "NN name.bin"
  std::optional<std::string> tape;  // its tape, convert's "NN name.tap"
  // The catalogue's lines on it, each ended by a line feed:
  // "  incomplete: record 2 not found", "  damaged: record 1 fails its
  // checksum", "  no tape: too long for one tape block".
  std::string notes;
  std::vector<int> later_copies;  // the numbers of later files of its name, left
};

class ChosenFiles : public ScanOutputs, public ScanReporter {
 public:
  // Keeps the files whose 10-byte name is one of `names`, every file when
  // there are none. Of several files of one name the first is kept, and the
  // later ones are noted beside it.
  explicit ChosenFiles(std::vector<std::string> names) : names_(std::move(names)) {}

  TextSink& Catalogue() override { return catalogue_; }
  void BeginFile(int file_index, std::string_view name) override;
  void WriteExtracted(int file_index, std::string_view bytes) override;
  void WriteTape(int file_index, std::string_view blocks) override;

  void FileFound(int, std::string_view) override {}
  void FileIncomplete(int file_index, int missing_record) override;
  void RecordDamaged(int file_index, int record) override;
  void FormsRewritten(int, int) override {}
  void FileWithoutTape(int file_index, TapeRefusal refusal) override;

  // In catalogue order.
  const std::vector<ChosenFile>& files() const { return files_; }
  // The file kept for `name`, or nothing.
  const ChosenFile* Find(std::string_view name) const;

  // Scans `cartridge` as a conversion does, keeping the files chosen. Gives
  // what kept the scan from its end, or the first name asked for that is no
  // file of the cartridge ("no file named \"x\"").
  Problem Scan(const CartridgeImage& cartridge);

 private:
  // The file kept as `file_index`, or nothing when it is not kept.
  ChosenFile* Kept(int file_index);

  std::vector<std::string> names_;
  TextBuffer catalogue_{"\n"};  // written by the scan, not kept
  std::vector<ChosenFile> files_;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_CHOSEN_FILES_H_

#include "cartridge/convert_file.h"

#include "cartridge/catalogue_writer.h"
#include "tape/file_header.h"
#include "cartridge/gather_records.h"
#include "syntax/microdrive_forms.h"
#include "tape/tape_block.h"

namespace kestrel {
namespace {

// A saved file is incomplete when fewer bytes follow its file header than its
// data length says; a data file, when its last record is not marked as the
// file's last.
bool IsIncomplete(const GatheredFile& gathered, bool data_file) {
  if (data_file) return !gathered.ends_file;
  const std::string_view bytes = gathered.bytes;
  if (bytes.size() < file_header::kDataLength + 2) return false;
  const size_t declared = static_cast<size_t>(file_header::WordAt(bytes, file_header::kDataLength));
  const size_t present = bytes.size() > file_header::kSize ? bytes.size() - file_header::kSize : 0;
  return present < declared;
}

}  // namespace

void ConvertFile(const CartridgeImage& image, const FoundFile& file, RunMode mode,
                 ScanOutputs& outputs, ScanReporter& reporter) {
  TextSink& catalogue = outputs.Catalogue();
  const bool data_file = !file_header::IsHeaderType(file.type);
  GatheredFile gathered = GatherRecords(image, file.sector_offset, file.record_length, file.name);
  if (IsIncomplete(gathered, data_file)) {
    WriteIncompleteLine(catalogue, gathered.missing_record);
    reporter.FileIncomplete(file.index, gathered.missing_record);
  }

  std::string& bytes = gathered.bytes;
  if (mode == RunMode::kConvertStripped && file.type == file_header::kProgram) {
    const int changes = RewriteMicrodriveForms(bytes);
    outputs.WriteExtracted(file.index, bytes);
    reporter.FormsRewritten(file.index, changes);
    WriteSyntaxChangeLines(catalogue, changes);
  } else {
    outputs.WriteExtracted(file.index, bytes);
  }

  if (data_file) WriteDataFileLength(catalogue, static_cast<int64_t>(bytes.size()));
  const TapeRefusal refusal = TapeRefusalFor(bytes, data_file);
  if (refusal != TapeRefusal::kNone) {
    WriteNoTapeLine(catalogue, refusal);
    reporter.FileWithoutTape(file.index, refusal);
    return;
  }
  outputs.WriteTape(file.index, MakeTapeBlocks(bytes, file.name, data_file));
}

}  // namespace kestrel

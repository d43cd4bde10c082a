/*
 * Carries one found file through the converting runs. GatherRecords assembles its bytes, and any
 * missing record or damaged copy it reports is written to both the catalogue and the reporter. A
 * program may then have its microdrive forms rewritten in place. The bytes are written out and,
 * unless TapeRefusalFor objects, turned into tape blocks.
 */
#include "cartridge/convert_file.h"

#include "cartridge/catalogue_writer.h"
#include "cartridge/gather_records.h"
#include "syntax/microdrive_forms.h"
#include "tape/file_header.h"
#include "tape/tape_conversion.h"

namespace kestrel {

void ConvertFile(const CartridgeImage& image, const FoundFile& file, RunMode mode,
                 ScanOutputs& outputs, ScanReporter& reporter) {
  TextSink& catalogue = outputs.Catalogue();
  const bool data_file = !file_header::IsHeaderType(file.type);
  GatheredFile gathered = GatherRecords(image, file.sector_offset, file.record_length, file.name);
  if (!gathered.complete) {
    WriteIncompleteLine(catalogue, gathered.missing_record);
    reporter.FileIncomplete(file.index, gathered.missing_record);
  }
  for (const int record : gathered.damaged_records) {
    WriteDamagedRecordLine(catalogue, record);
    reporter.RecordDamaged(file.index, record);
  }

  std::string& bytes = gathered.bytes;
  // The rewrite changes `bytes` in place before they are written, so the extracted file and the
  // tape blocks both carry the rewritten program.
  if (mode == RunMode::kConvertStripped && file.type == file_header::kProgram) {
    const int changes = RewriteMicrodriveForms(bytes);
    outputs.WriteExtracted(file.index, bytes);
    reporter.FormsRewritten(file.index, changes);
    WriteSyntaxChangeLines(catalogue, changes);
  } else {
    outputs.WriteExtracted(file.index, bytes);
  }

  // Only data files get a length line, measured on the gathered bytes rather than any header
  // value.
  if (data_file) WriteDataFileLength(catalogue, static_cast<int64_t>(bytes.size()));
  const TapeRefusal refusal = TapeRefusalFor(bytes, data_file);
  if (refusal != TapeRefusal::kNone) {
    WriteNoTapeLine(catalogue, refusal);
    reporter.FileWithoutTape(file.index, refusal);
    // A refused file keeps its extracted bytes but gets no tape blocks.
    return;
  }
  outputs.WriteTape(file.index, MakeTapeBlocks(bytes, file.name, data_file));
}

}  // namespace kestrel

#include "cartridge/scan_cartridge.h"

#include "cartridge/catalogue_writer.h"
#include "cartridge/convert_file.h"
#include "cartridge/gather_records.h"

namespace kestrel {
namespace {

// The scan ends once a file has been handled in a sector that starts past
// this position: only images longer than a standard one reach it.
constexpr int64_t kScanLimit = kStandardImageLength;

}  // namespace

ScanEnd ScanCartridge(const CartridgeImage& image, RunMode mode, ScanOutputs& outputs,
                      ScanReporter& reporter) {
  WriteCartridgeLine(outputs.Catalogue(),
                     image.BytesAt(sector::kCartridgeName, sector::kNameLength));

  int file_index = 0;
  for (int64_t offset = 0;; offset += kSectorSize) {
    // The scan ends when byte 18 of the sector is the image's last byte or
    // lies beyond it.
    if (image.length() <= offset + sector::kRecordLength + 2) return ScanEnd::kFinished;
    const RecordDescriptor record = *image.DescriptorAt(offset);
    // A free sector, or a descriptor claiming more than a sector holds.
    if (!record.HoldsRecord()) continue;
    if (record.number != 0) continue;  // a later record
    const int record_length = record.length;
    const std::string_view name = record.name;
    if (image.length() <= offset + sector::kRecordName + sector::kNameLength) {
      return ScanEnd::kNameCutShort;
    }

    ++file_index;
    reporter.FileFound(file_index, name);
    outputs.BeginFile(file_index, name);
    // The catalogue keeps record 0 alone; so does a file whose type byte is
    // the image's last, which ends the scan, and one whose entry cannot be
    // read whole, which ends it too: what was read is kept.
    const std::string_view first_record = FirstRecordData(image, offset, record_length);
    const bool type_cut_short = image.length() <= offset + sector::kRecordData + 1;
    if (mode == RunMode::kCatalogue || type_cut_short) {
      outputs.WriteExtracted(file_index, first_record);
    }
    if (type_cut_short) return ScanEnd::kTypeCutShort;
    const int file_type = *image.ByteAt(offset + sector::kRecordData);
    if (!WriteFileEntry(outputs.Catalogue(), image, offset, file_index, file_type, name)) {
      if (mode != RunMode::kCatalogue) outputs.WriteExtracted(file_index, first_record);
      return ScanEnd::kHeaderCutShort;
    }
    if (mode != RunMode::kCatalogue) {
      ConvertFile(image, FoundFile{file_index, offset, record_length, file_type, name}, mode,
                  outputs, reporter);
    }
    if (offset + kSectorSize > kScanLimit) return ScanEnd::kPastStandard;
  }
}

}  // namespace kestrel

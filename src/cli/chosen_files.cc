/*
 * Collects the files an extraction keeps while ScanCartridge runs as a conversion, serving as both
 * the scan's outputs and its reporter. BeginFile decides whether a file is kept, and the later
 * calls for that file find it through Kept, which looks only at the last kept entry, so they must
 * arrive before the next file begins. Notes are built with the catalogue's own line writers, while
 * the catalogue itself is thrown away. Scan then checks that every name asked for was found.
 */
#include "cli/chosen_files.h"

#include <algorithm>

#include "cartridge/catalogue_writer.h"
#include "cartridge/scan_cartridge.h"
#include "cli/image_file.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

// One of the catalogue's lines, as `write` puts it on a sink.
template <typename Write>
std::string CatalogueLine(Write write) {
  TextBuffer line("\n");
  write(line);
  return line.TakeText();
}

}  // namespace

// Only the last kept entry is compared, so a call for a file that was not kept, or for one already
// passed, finds nothing and is dropped.
ChosenFile* ChosenFiles::Kept(int file_index) {
  // The scan writes each file before the next begins.
  if (files_.empty() || files_.back().index != file_index) return nullptr;
  return &files_.back();
}

void ChosenFiles::BeginFile(int file_index, std::string_view name) {
  const auto same_name = [&](const ChosenFile& file) { return file.name == name; };
  // A name already kept makes this a later copy: its number is noted on the first, and since the
  // last entry keeps an older index, Kept ignores this file's writes.
  if (const auto first = std::find_if(files_.begin(), files_.end(), same_name);
      first != files_.end()) {
    first->later_copies.push_back(file_index);
    return;
  }
  // With names asked for, any other name is skipped; with none, the first file of each name is
  // kept.
  if (!names_.empty() && std::find(names_.begin(), names_.end(), name) == names_.end()) return;
  ChosenFile& file = files_.emplace_back();
  file.index = file_index;
  file.name = std::string(name);
}

void ChosenFiles::WriteExtracted(int file_index, std::string_view bytes) {
  if (ChosenFile* file = Kept(file_index)) file->extracted = std::string(bytes);
}

void ChosenFiles::WriteTape(int file_index, std::string_view blocks) {
  if (ChosenFile* file = Kept(file_index)) file->tape = std::string(blocks);
}

void ChosenFiles::FileIncomplete(int file_index, int missing_record) {
  if (ChosenFile* file = Kept(file_index)) {
    file->notes +=
        CatalogueLine([&](TextSink& sink) { WriteIncompleteLine(sink, missing_record); });
  }
}

void ChosenFiles::RecordDamaged(int file_index, int record) {
  if (ChosenFile* file = Kept(file_index)) {
    file->notes += CatalogueLine([&](TextSink& sink) { WriteDamagedRecordLine(sink, record); });
  }
}

void ChosenFiles::FileWithoutTape(int file_index, TapeRefusal refusal) {
  if (ChosenFile* file = Kept(file_index)) {
    file->notes += CatalogueLine([&](TextSink& sink) { WriteNoTapeLine(sink, refusal); });
  }
}

const ChosenFile* ChosenFiles::Find(std::string_view name) const {
  const auto file = std::find_if(files_.begin(), files_.end(),
                                 [&](const ChosenFile& one) { return one.name == name; });
  return file == files_.end() ? nullptr : &*file;
}

Problem ChosenFiles::Scan(const CartridgeImage& cartridge) {
  // Only a header cut short is a problem here; any other end of the scan goes on to the name
  // check.
  if (ScanCartridge(cartridge, RunMode::kConvert, *this, *this) == ScanEnd::kHeaderCutShort) {
    return Problem(kHeaderCutShortWords);
  }
  // Checked in the order given, so the first absent name is the one reported.
  for (const std::string& name : names_) {
    if (Find(name) == nullptr) return Problem("no file named " + QuotedName(name));
  }
  return Problem::None();
}

}  // namespace kestrel

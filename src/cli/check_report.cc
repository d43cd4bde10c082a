/*
 * Renders a CartridgeCheck in two forms: an indented text report, and one JSON document holding
 * every image's report together with the run's totals. Both forms group the sectors by verdict
 * through ListSectors. Used, free and formatting-mark positions come out in image order, while
 * damaged sectors keep a pointer to their check for the details. File lines and file objects show
 * the same facts: kind, length, records found against expected, missing records, records without a
 * sound copy and duplicate copies.
 */
#include "cli/check_report.h"

#include <nlohmann/json.hpp>

#include "words/number_ranges.h"
#include "words/plural.h"
#include "words/quoted_name.h"
#include "words/shown_bytes.h"
#include "words/trimmed_name.h"

namespace kestrel {

// "program", "number array", "character array", "bytes" or "data file".
std::string FileKind(int type) {
  // Types 0 to 3 have their own names; every other value, negative ones included, is called a data
  // file.
  switch (type) {
    case 0:
      return "program";
    case 1:
      return "number array";
    case 2:
      return "character array";
    case 3:
      return "bytes";
    default:
      return "data file";
  }
}

namespace {

// The sector positions of each use, in image order.
struct SectorLists {
  std::vector<int> used;
  std::vector<int> free;
  std::vector<int> marks;
  std::vector<const SectorCheck*> damaged;
};

// The damaged list points into check.sectors, so the lists must not outlive `check`.
SectorLists ListSectors(const CartridgeCheck& check) {
  SectorLists lists;
  for (const SectorCheck& sector : check.sectors) {
    switch (sector.verdict) {
      case SectorVerdict::kUsed:
        lists.used.push_back(sector.index);
        break;
      case SectorVerdict::kFree:
        lists.free.push_back(sector.index);
        break;
      case SectorVerdict::kFormattingMark:
        lists.marks.push_back(sector.index);
        break;
      // Every verdict other than used, free and formatting mark counts as damaged.
      default:
        lists.damaged.push_back(&sector);
        break;
    }
  }
  return lists;
}

// What fails in a damaged sector: "header", "descriptor", "length" or "data".
std::string DamageOf(const SectorCheck& sector) {
  switch (sector.verdict) {
    case SectorVerdict::kDamagedHeader:
      return "header";
    case SectorVerdict::kDamagedDescriptor:
      return "descriptor";
    case SectorVerdict::kDamagedLength:
      return "length";
    // Every verdict not named above falls here and reads as "data".
    default:
      return "data";
  }
}

// "header checksum fails", "the descriptor claims 600 bytes".
std::string DamageText(const SectorCheck& sector) {
  // A bad length has no checksum to name, so the record length the descriptor claims is shown
  // instead.
  if (sector.verdict == SectorVerdict::kDamagedLength) {
    return "the descriptor claims " + std::to_string(sector.record_length) + " bytes";
  }
  return DamageOf(sector) + " checksum fails";
}

// One indented line per file, then one more indented line for each of missing records, records
// without a sound copy and duplicates, but only when that list is nonempty. An unknown length
// prints "length unknown", and an unknown expected count prints "?".
std::string FileLine(const FileCheck& file) {
  std::string line = "    " + std::to_string(file.index) + " " + QuotedName(file.name) + ": " +
                     FileKind(file.type) + ", " +
                     (file.length ? Plural(*file.length, "byte", "bytes") : "length unknown") +
                     ", sector " + std::to_string(file.sector) + ", records " +
                     std::to_string(file.records_found) + " of " +
                     (file.records_expected ? std::to_string(*file.records_expected) : "?") +
                     (file.complete ? ", complete\n" : ", incomplete\n");
  if (!file.missing_records.empty()) {
    line += "      missing records: " + NumberRanges(file.missing_records) + "\n";
  }
  if (!file.records_without_sound_copy.empty()) {
    line += "      records without a sound copy: " + NumberRanges(file.records_without_sound_copy) +
            "\n";
  }
  if (!file.duplicates.empty()) {
    line += "      duplicate copies: ";
    for (size_t i = 0; i < file.duplicates.size(); ++i) {
      if (i > 0) line += ", ";
      line += "record " + std::to_string(file.duplicates[i].record) + " (" +
              std::to_string(file.duplicates[i].copies) + " copies)";
    }
    line += "\n";
  }
  return line;
}

}  // namespace

// The report opens with the image name, then lists sectors by verdict, then files, and closes with
// check.totals taken as given. The sector counts are counted from the verdicts, so the two come
// from separate sources.
std::string CheckReportText(const std::string& image, const CartridgeCheck& check) {
  const SectorLists lists = ListSectors(check);
  std::string text = image + "\n";
  text += "  image: " + Plural(check.sector_count, "sector", "sectors");
  // The byte is optional, and when absent protection is not mentioned at all. Any nonzero value
  // reads as write-protected.
  if (check.write_protect_byte) {
    text += ", write-protect byte " + std::to_string(*check.write_protect_byte) +
            (*check.write_protect_byte != 0 ? " (write-protected)" : " (not write-protected)");
  }
  text += "\n  cartridge name: " + QuotedName(check.cartridge_name) + "\n";
  text += "  sectors: " + std::to_string(lists.used.size()) + " used, " +
          std::to_string(lists.free.size()) + " free, " +
          Plural(static_cast<int64_t>(lists.marks.size()), "formatting mark", "formatting marks") +
          ", " + std::to_string(lists.damaged.size()) + " damaged\n";
  // An empty list prints no line at all.
  if (!lists.used.empty()) text += "    used: " + NumberRanges(lists.used) + "\n";
  if (!lists.free.empty()) text += "    free: " + NumberRanges(lists.free) + "\n";
  if (!lists.marks.empty()) text += "    formatting marks: " + NumberRanges(lists.marks) + "\n";
  for (const SectorCheck* sector : lists.damaged) {
    text += "    damaged sector " + std::to_string(sector->index) + " (number " +
            std::to_string(sector->number) + "): " + DamageText(*sector) + "\n";
  }
  text += "  files: " + std::to_string(check.files.size()) + "\n";
  for (const FileCheck& file : check.files) text += FileLine(file);
  const SectorTotals& totals = check.totals;
  text += "  totals: " + std::to_string(totals.used) + " used, " + std::to_string(totals.free) +
          " free, " + Plural(totals.bad, "bad sector", "bad sectors") + ", " +
          Plural(totals.free_bytes, "free byte", "free bytes") + "\n";
  return text;
}

namespace {

using nlohmann::json;

json DamagedJson(const std::vector<const SectorCheck*>& damaged) {
  json entries = json::array();
  for (const SectorCheck* sector : damaged) {
    // "failing" is an array of one name, the same word the text report uses.
    json entry = {{"sector", sector->index},
                  {"number", sector->number},
                  {"failing", json::array({DamageOf(*sector)})}};
    if (sector->verdict == SectorVerdict::kDamagedLength) {
      entry["claimed_length"] = sector->record_length;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

json FileJson(const FileCheck& file) {
  json duplicates = json::array();
  for (const DuplicateRecord& duplicate : file.duplicates) {
    duplicates.push_back({{"record", duplicate.record}, {"copies", duplicate.copies}});
  }
  std::vector<int> name_bytes;
  // The raw name bytes, as numbers 0-255, go beside the trimmed, shown name, so the exact bytes
  // survive whatever trimming or showing changes.
  for (const char byte : file.name) name_bytes.push_back(static_cast<unsigned char>(byte));
  return {
      {"number", file.index},
      {"sector", file.sector},
      {"name", ShownBytes(TrimmedName(file.name))},
      {"name_bytes", name_bytes},
      {"kind", FileKind(file.type)},
      {"type", file.type},
      {"length", file.length ? json(*file.length) : json(nullptr)},
      {"records_expected", file.records_expected ? json(*file.records_expected) : json(nullptr)},
      {"records_found", file.records_found},
      {"missing_records", file.missing_records},
      {"complete", file.complete},
      {"records_without_sound_copy", file.records_without_sound_copy},
      {"duplicate_copies", duplicates},
  };
}

// Builds the object for one checked image from the same sector lists the text report uses.
json CheckReportJson(const std::string& image, const CartridgeCheck& check) {
  const SectorLists lists = ListSectors(check);
  json files = json::array();
  for (const FileCheck& file : check.files) files.push_back(FileJson(file));
  return {
      {"image", image},
      {"sector_count", check.sector_count},
      {"write_protect_byte",
       check.write_protect_byte ? json(*check.write_protect_byte) : json(nullptr)},
      {"write_protected", check.write_protect_byte.value_or(0) != 0},
      {"cartridge_name", ShownBytes(TrimmedName(check.cartridge_name))},
      {"sectors",
       {{"used", lists.used},
        {"free", lists.free},
        {"formatting_marks", lists.marks},
        {"damaged", DamagedJson(lists.damaged)}}},
      {"files", files},
      {"totals",
       {{"used", check.totals.used},
        {"free", check.totals.free},
        {"bad", check.totals.bad},
        {"free_bytes", check.totals.free_bytes}}},
  };
}

}  // namespace

std::string CheckDocumentJson(const std::vector<CheckedImage>& images, const RunTally& tally) {
  nlohmann::json reports = nlohmann::json::array();
  for (const CheckedImage& checked : images) {
    // An image without a check result is written as just its name and the problem's words.
    reports.push_back(checked.check ? CheckReportJson(checked.image, *checked.check)
                                    : nlohmann::json{{"image", checked.image},
                                                     {"error", checked.problem.words()}});
  }
  const nlohmann::json document = {
      {"cartridges", std::move(reports)},
      {"summary",
       {{"cartridges", tally.cartridges},
        {"failed", tally.failed},
        {"files", tally.files},
        {"damaged_sectors", tally.damaged_sectors},
        {"incomplete_files", tally.incomplete_files}}},
  };
  // Indented by two spaces. Invalid UTF-8 is replaced rather than making dump throw.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace kestrel

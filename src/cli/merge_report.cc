/*
 * Turns the result of a merge into the two reports of the merge command: a text report built line
 * by line by small helpers, and a JSON document holding the same facts. Both take the output path
 * and the dump paths in the order given. Dump indexes in MergedDumps start at 0, and every place
 * that shows one adds 1. The text goes in this order: summary, counts for each dump, which dump
 * supplied which sectors, disagreements, unresolved sectors, then files. The JSON adds the image's
 * last byte as the write-protect byte and a closing summary of counts.
 */
#include "cli/merge_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "words/number_ranges.h"
#include "words/plural.h"
#include "words/quoted_name.h"
#include "words/shown_bytes.h"
#include "words/trimmed_name.h"

namespace kestrel {
namespace {

// "dump 2 b.mdr".
std::string DumpName(const std::vector<std::string>& dumps, int dump) {
  // `dump` indexes `dumps` directly, so it must lie within it; nothing here checks that.
  return "dump " + std::to_string(dump + 1) + " " + dumps[static_cast<size_t>(dump)];
}

// "dumps 1, 3" or "dump 2".
std::string DumpList(const std::vector<int>& dumps) {
  // Only a list of exactly one gets the singular, so {0, 2} gives "dumps 1, 3" and an empty list
  // gives "dumps " with no numbers.
  std::string text = dumps.size() == 1 ? "dump " : "dumps ";
  for (size_t i = 0; i < dumps.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(dumps[i] + 1);
  }
  return text;
}

// One count line, then a range line only for each list that is not empty; unreadable headers are
// named only when there is at least one.
std::string DumpLines(const std::vector<std::string>& dumps, int dump, const DumpSectors& held) {
  std::string text = "  " + DumpName(dumps, dump) + ": " + std::to_string(held.sound.size()) +
                     " sound, " + std::to_string(held.damaged.size()) + " damaged, " +
                     std::to_string(held.missing.size()) + " missing";
  if (held.unreadable_headers > 0) {
    text += ", " + Plural(held.unreadable_headers, "unreadable header", "unreadable headers");
  }
  text += "\n";
  if (!held.sound.empty()) text += "    sound: " + NumberRanges(held.sound) + "\n";
  if (!held.damaged.empty()) text += "    damaged: " + NumberRanges(held.damaged) + "\n";
  if (!held.missing.empty()) text += "    missing: " + NumberRanges(held.missing) + "\n";
  return text;
}

std::string DisagreementLine(const SectorDisagreement& disagreement) {
  // The first version is the one the merge took, so `versions` must not be empty here.
  const std::vector<int>& taken = disagreement.versions.front();
  std::string text = "  disagreement on sector " + std::to_string(disagreement.number) +
                     ": taken as " + DumpList(taken) + (taken.size() == 1 ? " holds" : " hold") +
                     " it";
  for (size_t i = 1; i < disagreement.versions.size(); ++i) {
    const std::vector<int>& other = disagreement.versions[i];
    text += "; " + DumpList(other) + (other.size() == 1 ? " holds" : " hold") + " another version";
  }
  return text + "\n";
}

std::string UnresolvedLine(const UnresolvedSector& lost) {
  std::string text = "  unresolved sector " + std::to_string(lost.number) + " (dump " +
                     std::to_string(lost.dump + 1) + "'s copy): ";
  // Without a file name, neither record nor file is shown, whatever `record` holds.
  if (!lost.file_name) return text + "no dump tells which record it holds\n";
  text += "record " + std::to_string(lost.record) + " of ";
  // A sector whose file has a catalogue number reads "record 3 of file 2 "screen""; without one
  // the name is followed by "(not in the catalogue)".
  if (lost.file_index) text += "file " + std::to_string(*lost.file_index) + " ";
  text += QuotedName(*lost.file_name);
  if (!lost.file_index) text += " (not in the catalogue)";
  return text + "\n";
}

// "complete", "incomplete" or "absent", and the records without a sound copy.
std::string Completeness(const std::optional<int>& index, bool complete,
                         const std::vector<int>& unsound) {
  // An absent file is only "absent", and its completeness and unsound records are ignored.
  if (!index) return "absent";
  std::string text = complete ? "complete" : "incomplete";
  if (!unsound.empty()) text += " (records without a sound copy: " + NumberRanges(unsound) + ")";
  return text;
}

std::string FileLine(const FileOutcome& file) {
  // The merged catalogue's number is preferred and the first dump's is the fallback, so at least
  // one of the two must be set, or the dereference below has nothing to read.
  const std::optional<int>& index = file.index_after ? file.index_after : file.index_before;
  return "    " + std::to_string(*index) + " " + QuotedName(file.name) + ": " +
         Completeness(file.index_before, file.complete_before, file.unsound_before) + " before, " +
         Completeness(file.index_after, file.complete_after, file.unsound_after) + " after\n";
}

}  // namespace

std::string MergeReportText(const std::string& output, const std::vector<std::string>& dumps,
                            const MergedDumps& merged) {
  std::string text = output + ": " + Plural(static_cast<int64_t>(dumps.size()), "dump", "dumps") +
                     " of " + QuotedName(merged.cartridge_name) + " merged, " +
                     Plural(static_cast<int64_t>(merged.sectors.size()), "sector", "sectors") +
                     ", " + std::to_string(merged.unresolved.size()) + " unresolved\n";
  // Walks `merged.dumps` but names each dump from `dumps`, so both must have the same length.
  for (size_t d = 0; d < merged.dumps.size(); ++d) {
    text += DumpLines(dumps, static_cast<int>(d), merged.dumps[d]);
  }
  // Groups sector numbers by the dump that supplied them; `sector.dump` must be a valid index into
  // `dumps`.
  std::vector<std::vector<int>> supplied(dumps.size());
  for (const MergedSector& sector : merged.sectors) {
    supplied[static_cast<size_t>(sector.dump)].push_back(sector.number);
  }
  for (size_t d = 0; d < supplied.size(); ++d) {
    // A dump that supplied no sector gets no "taken from" line.
    if (supplied[d].empty()) continue;
    // Sectors arrive in image order, so each group is sorted before NumberRanges makes its ranges.
    std::sort(supplied[d].begin(), supplied[d].end());
    text += "  taken from " + DumpName(dumps, static_cast<int>(d)) + ": " +
            NumberRanges(supplied[d]) + "\n";
  }
  for (const SectorDisagreement& disagreement : merged.disagreements) {
    text += DisagreementLine(disagreement);
  }
  for (const UnresolvedSector& lost : merged.unresolved) text += UnresolvedLine(lost);
  text += "  files: " + std::to_string(merged.files.size()) + "\n";
  for (const FileOutcome& file : merged.files) text += FileLine(file);
  return text;
}

namespace {

using nlohmann::json;

// The readable form of a name, shown as in the text report; NameBytes beside it keeps the exact
// bytes.
json NameJson(std::string_view name) { return ShownBytes(TrimmedName(name)); }

json NameBytes(std::string_view name) {
  std::vector<int> bytes;
  // The cast through unsigned char keeps bytes above 127 as 128 to 255 rather than negative
  // numbers.
  for (const char byte : name) bytes.push_back(static_cast<unsigned char>(byte));
  return bytes;
}

json CatalogueJson(const std::optional<int>& index, bool complete,
                   const std::vector<int>& unsound) {
  // A file missing from a catalogue is null rather than an object.
  if (!index) return nullptr;
  return {{"number", *index}, {"complete", complete}, {"records_without_sound_copy", unsound}};
}

json UnresolvedJson(const UnresolvedSector& lost) {
  // "file" stays null, and "record" below too, when no dump tells which record the sector holds.
  json file = nullptr;
  if (lost.file_name) {
    file = {{"number", lost.file_index ? json(*lost.file_index) : json(nullptr)},
            {"name", NameJson(*lost.file_name)},
            {"name_bytes", NameBytes(*lost.file_name)}};
  }
  return {{"number", lost.number},
          {"dump", lost.dump + 1},
          {"file", file},
          {"record", lost.file_name ? json(lost.record) : json(nullptr)}};
}

}  // namespace

std::string MergeReportJson(const std::string& output, const std::vector<std::string>& dumps,
                            const MergedDumps& merged) {
  json held = json::array();
  for (size_t d = 0; d < merged.dumps.size(); ++d) {
    const DumpSectors& sectors = merged.dumps[d];
    // `d + 1` makes the JSON dump numbers start at 1, as in the text report.
    held.push_back({{"dump", d + 1},
                    {"image", dumps[d]},
                    {"sound", sectors.sound},
                    {"damaged", sectors.damaged},
                    {"missing", sectors.missing},
                    {"unreadable_headers", sectors.unreadable_headers}});
  }
  json sectors = json::array();
  for (const MergedSector& sector : merged.sectors) {
    sectors.push_back(
        {{"number", sector.number}, {"dump", sector.dump + 1}, {"sound", sector.sound}});
  }
  json disagreements = json::array();
  for (const SectorDisagreement& disagreement : merged.disagreements) {
    json versions = json::array();
    for (const std::vector<int>& version : disagreement.versions) {
      json numbers = json::array();
      // Each version lists its dumps numbered from 1; the first version is the one taken.
      for (const int dump : version) numbers.push_back(dump + 1);
      versions.push_back(std::move(numbers));
    }
    disagreements.push_back({{"number", disagreement.number}, {"versions", std::move(versions)}});
  }
  json unresolved = json::array();
  for (const UnresolvedSector& lost : merged.unresolved) unresolved.push_back(UnresolvedJson(lost));
  json files = json::array();
  int incomplete_before = 0;
  int incomplete_after = 0;
  for (const FileOutcome& file : merged.files) {
    files.push_back(
        {{"name", NameJson(file.name)},
         {"name_bytes", NameBytes(file.name)},
         {"before", CatalogueJson(file.index_before, file.complete_before, file.unsound_before)},
         {"after", CatalogueJson(file.index_after, file.complete_after, file.unsound_after)}});
    // A file counts as incomplete only when it is in that catalogue and not complete; absent files
    // count in neither total.
    incomplete_before += file.index_before && !file.complete_before ? 1 : 0;
    incomplete_after += file.index_after && !file.complete_after ? 1 : 0;
  }
  const json document = {
      {"image", output},
      {"cartridge_name", NameJson(merged.cartridge_name)},
      {"sector_count", merged.sectors.size()},
      {"write_protect_byte", static_cast<uint8_t>(merged.image.back())},
      {"dumps", std::move(held)},
      {"sectors", std::move(sectors)},
      {"disagreements", std::move(disagreements)},
      {"unresolved", std::move(unresolved)},
      {"files", std::move(files)},
      {"summary",
       {{"sectors", merged.sectors.size()},
        {"unresolved", merged.unresolved.size()},
        {"disagreements", merged.disagreements.size()},
        {"incomplete_files_before", incomplete_before},
        {"incomplete_files_after", incomplete_after}}},
  };
  // Two-space indent, no escaping of non-ASCII characters, and invalid UTF-8 replaced by U+FFFD
  // instead of throwing.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace kestrel

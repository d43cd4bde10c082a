/*
 * Merges several raw dumps of one cartridge into a single image. For each dump, Read keeps the
 * best-ranked copy of every sector number whose header checksum holds, and the order in which the
 * numbers were met. MergeDumps refuses when no cartridge name can be found or when a dump's
 * majority name differs from the overall one. It then picks one copy per number with Choose: by
 * majority among sound versions, else by byte agreement among the rest. Layout merges the dumps'
 * loop orders into the image's sector order, and the first dump's write-protect byte is appended.
 * Both the first dump and the result are checked so that files can be compared before and after.
 */
#include "cartridge/merge_dumps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>

#include "cartridge/cartridge_check.h"
#include "cartridge/cartridge_image.h"
#include "cartridge/sector.h"

namespace kestrel {
namespace {

// A header byte holds every sector number there can be.
constexpr int kNumbers = 256;

size_t At(int64_t offset) { return static_cast<size_t>(offset); }

// One sector of a dump whose header checksum holds.
struct Copy {
  int dump = 0;
  std::string_view bytes;  // all 543
  SectorVerdict verdict = SectorVerdict::kFree;
  bool descriptor_holds = false;

  bool Sound() const { return !IsDamaged(verdict); }
  // Sound before header and descriptor holding, before header alone.
  int Rank() const { return Sound() ? 2 : descriptor_holds ? 1 : 0; }
  // The bytes two sound copies must share to agree: the header and the
  // descriptor, and the data of a used sector.
  std::string_view Meaning() const {
    // A sector that is not kUsed is compared on header and descriptor only, so leftover data bytes
    // do not split two sound copies into versions.
    return verdict == SectorVerdict::kUsed ? bytes : bytes.substr(0, At(sector::kRecordData));
  }
  std::string_view Data() const { return bytes.substr(At(sector::kRecordData)); }
};

struct ReadDump {
  std::array<std::optional<Copy>, kNumbers> best;
  std::vector<int> loop;  // the numbers read, in the dump's order
  DumpSectors sectors;
};

bool DescriptorHolds(std::string_view sector) {
  const std::string_view covered =
      sector.substr(At(sector::kRecordFlags), At(sector::kRecordChecksum - sector::kRecordFlags));
  // The descriptor checksum covers the bytes from the record flags up to, but not including, the
  // checksum byte itself.
  return SectorChecksum(covered) == static_cast<uint8_t>(sector[At(sector::kRecordChecksum)]);
}

// The name most of `names` are, the first of equals; none for no names.
std::optional<std::string> MostCommon(const std::vector<std::string_view>& names) {
  std::vector<std::pair<std::string_view, int>> counts;  // in order of first sight
  for (const std::string_view name : names) {
    auto found = std::find_if(counts.begin(), counts.end(),
                              [&](const auto& count) { return count.first == name; });
    if (found == counts.end()) {
      counts.emplace_back(name, 1);
    } else {
      ++found->second;
    }
  }
  if (counts.empty()) return std::nullopt;
  auto most = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    // Strictly greater, so on a tie the name seen first stays: a, b, b, a gives a.
    if (it->second > most->second) most = it;
  }
  return std::string(most->first);
}

ReadDump Read(std::string_view bytes, int dump) {
  ReadDump read;
  std::vector<std::string_view> names;
  const int count = SectorsIn(bytes);
  for (int index = 0; index < count; ++index) {
    const std::string_view sector = SectorAt(bytes, index);
    if (!HeaderChecksumHolds(sector)) {
      ++read.sectors.unreadable_headers;
      continue;
    }
    // Only sectors with a sound header reach this point, so the number and cartridge name read
    // below come from a checked header.
    Copy copy{dump, sector, JudgeSector(sector), DescriptorHolds(sector)};
    const int number = static_cast<uint8_t>(sector[At(sector::kSectorNumber)]);
    // Every readable header votes for the cartridge name, whatever its record holds.
    names.push_back(sector.substr(At(sector::kCartridgeName), At(sector::kNameLength)));
    read.loop.push_back(number);
    std::optional<Copy>& best = read.best[static_cast<size_t>(number)];
    // A dump that passes one number twice keeps the higher-ranked copy, or the earlier one on a
    // tie; the loop still records both passes.
    if (!best || copy.Rank() > best->Rank()) best = copy;
  }
  read.sectors.cartridge_name = MostCommon(names);
  return read;
}

// How many bytes two equally long runs share, place by place.
int SameBytes(std::string_view a, std::string_view b) {
  int same = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) same += a[i] == b[i] ? 1 : 0;
  return same;
}

struct Choice {
  const Copy* taken = nullptr;
  std::optional<SectorDisagreement> disagreement;
};

// The copy to take of one number from `copies` (in dump order, at least one).
Choice Choose(int number, const std::vector<const Copy*>& copies) {
  Choice choice;
  // The sound versions, each with the dumps holding it, in order of first sight.
  std::vector<std::pair<const Copy*, std::vector<int>>> versions;
  for (const Copy* copy : copies) {
    if (!copy->Sound()) continue;
    auto same = std::find_if(versions.begin(), versions.end(), [&](const auto& version) {
      return version.first->Meaning() == copy->Meaning();
    });
    if (same == versions.end()) {
      // Copies with equal Meaning form one version, and each version lists the dumps that agree on
      // it.
      versions.push_back({copy, {copy->dump}});
    } else {
      same->second.push_back(copy->dump);
    }
  }
  if (!versions.empty()) {
    // Stable, so among versions held by equally many dumps the one seen first in dump order is
    // taken: versions held by {0} and {1} leave dump 0's copy.
    std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
      return a.second.size() > b.second.size();
    });
    choice.taken = versions.front().first;
    // Any second sound version is a disagreement, reported with every version's dump list, most
    // held first, even though a copy was chosen.
    if (versions.size() > 1) {
      SectorDisagreement disagreement{number, {}};
      for (auto& version : versions) disagreement.versions.push_back(std::move(version.second));
      choice.disagreement = std::move(disagreement);
    }
    return choice;
  }
  int best_score = -1;
  // No sound copy exists: among copies whose descriptor holds, the one whose data agrees byte for
  // byte most with all the others wins, the first on a tie.
  for (const Copy* copy : copies) {
    if (!copy->descriptor_holds) continue;
    int score = 0;
    for (const Copy* other : copies) {
      if (other != copy) score += SameBytes(copy->Data(), other->Data());
    }
    if (score > best_score) {
      best_score = score;
      choice.taken = copy;
    }
  }
  // When no copy's descriptor holds, the copy from the earliest dump holding this number is taken.
  if (choice.taken == nullptr) choice.taken = copies.front();
  return choice;
}

// The numbers in image order: the first dump's, then each number another
// dump adds after the one it follows there on the loop.
std::vector<int> Layout(const std::vector<ReadDump>& dumps) {
  std::vector<int> order;
  std::array<bool, kNumbers> placed{};
  for (const ReadDump& dump : dumps) {
    const std::vector<int>& loop = dump.loop;
    if (loop.empty()) continue;
    // Start from a number already placed, so that every number added has its
    // predecessor there; a dump with none is added at the end.
    size_t start = 0;
    std::optional<int> previous;
    for (size_t i = 0; i < loop.size(); ++i) {
      // The first number in this dump's loop that is already placed becomes the anchor for its
      // insertions.
      if (placed[static_cast<size_t>(loop[i])]) {
        start = i;
        previous = loop[i];
        break;
      }
    }
    for (size_t step = 0; step < loop.size(); ++step) {
      // Walks the whole loop once from the anchor, wrapping round, so numbers listed before the
      // anchor are reached after those that follow it.
      const int number = loop[(start + step) % loop.size()];
      if (!placed[static_cast<size_t>(number)]) {
        // A new number goes right after its predecessor on this dump's loop: with loop 5, 7, 6 and
        // order 5, 6, placing 7 after 5 gives 5, 7, 6.
        auto after = previous ? std::find(order.begin(), order.end(), *previous) + 1 : order.end();
        order.insert(after, number);
        placed[static_cast<size_t>(number)] = true;
      }
      // previous follows every number, placed or newly added, so a run of new numbers keeps its
      // loop order.
      previous = number;
    }
  }
  return order;
}

// The record a copy holds, where it can be trusted.
void TellRecord(const Copy& copy, UnresolvedSector& lost) {
  // Only a descriptor whose checksum holds is trusted to name the lost sector's file and record.
  if (!copy.descriptor_holds) return;
  const std::optional<RecordDescriptor> record = DecodeDescriptor(copy.bytes);
  if (!record || !record->HoldsRecord()) return;
  lost.file_name = std::string(record->name);
  lost.record = record->number;
}

CartridgeCheck CheckBytes(std::string_view bytes) {
  return CheckCartridge(CartridgeImage(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
}

// The files of both catalogues, matched by name in catalogue order.
std::vector<FileOutcome> MatchFiles(const CartridgeCheck& before, const CartridgeCheck& after) {
  // Reversed so that pop_back hands out the earliest before-file of a name first, pairing
  // same-named files in catalogue order.
  std::map<std::string, std::vector<const FileCheck*>> waiting;  // before, by name, reversed
  for (auto it = before.files.rbegin(); it != before.files.rend(); ++it) {
    waiting[it->name].push_back(&*it);
  }
  std::vector<FileOutcome> files;
  for (const FileCheck& file : after.files) {
    FileOutcome outcome;
    outcome.name = file.name;
    outcome.index_after = file.index;
    outcome.complete_after = file.complete;
    outcome.unsound_after = file.records_without_sound_copy;
    // operator[] also creates an empty list for a name only the result has; the second pass then
    // finds nothing in it.
    std::vector<const FileCheck*>& same = waiting[file.name];
    if (!same.empty()) {
      outcome.index_before = same.back()->index;
      outcome.complete_before = same.back()->complete;
      outcome.unsound_before = same.back()->records_without_sound_copy;
      same.pop_back();
    }
    files.push_back(std::move(outcome));
  }
  for (const FileCheck& file : before.files) {
    std::vector<const FileCheck*>& same = waiting[file.name];
    // A before-file still waiting was matched by no after-file, so it is added with only its
    // before values.
    if (std::find(same.begin(), same.end(), &file) == same.end()) continue;
    FileOutcome outcome;
    outcome.name = file.name;
    outcome.index_before = file.index;
    outcome.complete_before = file.complete;
    outcome.unsound_before = file.records_without_sound_copy;
    files.push_back(std::move(outcome));
  }
  return files;
}

}  // namespace

MergedDumps MergeDumps(const std::vector<std::string_view>& dumps) {
  MergedDumps merged;
  std::vector<ReadDump> read;
  read.reserve(dumps.size());
  // Each dump's position d becomes the number that Copy::dump and the reports use to name it.
  for (size_t d = 0; d < dumps.size(); ++d) read.push_back(Read(dumps[d], static_cast<int>(d)));

  std::vector<std::string_view> names;
  for (const ReadDump& dump : read) {
    // Each dump votes with its own majority name; a dump whose headers all fail does not vote.
    if (dump.sectors.cartridge_name) names.push_back(*dump.sectors.cartridge_name);
  }
  const std::optional<std::string> name = MostCommon(names);
  if (!name) {
    merged.refusal = MergeRefusal::kNoSectors;
    return merged;
  }
  merged.cartridge_name = *name;
  for (size_t d = 0; d < read.size(); ++d) {
    const std::optional<std::string>& own = read[d].sectors.cartridge_name;
    // The first dump whose majority name differs from the overall one stops the merge and is named
    // in the refusal.
    if (own && *own != *name) {
      merged.refusal = MergeRefusal::kOtherCartridge;
      merged.other_dump = static_cast<int>(d);
      return merged;
    }
  }

  std::array<const Copy*, kNumbers> taken{};
  std::vector<const Copy*> copies;
  for (int number = 0; number < kNumbers; ++number) {
    copies.clear();
    for (const ReadDump& dump : read) {
      // copies keeps dump order, which Choose relies on to break ties.
      if (const std::optional<Copy>& copy = dump.best[static_cast<size_t>(number)]) {
        copies.push_back(&*copy);
      }
    }
    if (copies.empty()) continue;
    Choice choice = Choose(number, copies);
    taken[static_cast<size_t>(number)] = choice.taken;
    if (choice.disagreement) merged.disagreements.push_back(std::move(*choice.disagreement));
    // A taken copy that is not sound is reported as unresolved, with its record named where its
    // descriptor can be trusted.
    if (!choice.taken->Sound()) {
      UnresolvedSector lost;
      lost.number = number;
      lost.dump = choice.taken->dump;
      TellRecord(*choice.taken, lost);
      merged.unresolved.push_back(std::move(lost));
    }
    for (ReadDump& dump : read) {
      const std::optional<Copy>& copy = dump.best[static_cast<size_t>(number)];
      // For each number any dump holds, every dump lists it in exactly one of missing, sound or
      // damaged, judged on that dump's own best copy.
      std::vector<int>& list = !copy           ? dump.sectors.missing
                               : copy->Sound() ? dump.sectors.sound
                                               : dump.sectors.damaged;
      list.push_back(number);
    }
  }

  // Every number in order has a taken copy: Layout places only numbers some dump read, and each of
  // those got a copy above.
  const std::vector<int> order = Layout(read);
  merged.image.reserve(order.size() * At(kSectorSize) + 1);
  for (const int number : order) {
    const Copy& copy = *taken[static_cast<size_t>(number)];
    merged.image.append(copy.bytes);
    merged.sectors.push_back({number, copy.dump, copy.Sound()});
  }
  const std::string_view first = dumps.front();
  // The write-protect byte is the one after the sectors SectorsIn counts in the first dump; a dump
  // with nothing there gives 0.
  const size_t write_protect_at = static_cast<size_t>(SectorsIn(first)) * At(kSectorSize);
  merged.image.push_back(write_protect_at < first.size() ? first[write_protect_at] : '\0');

  // The first dump as it stands and the merged image are checked alike, so each file's
  // completeness and unsound records can be compared.
  const CartridgeCheck before = CheckBytes(first);
  const CartridgeCheck after = CheckBytes(merged.image);
  merged.files = MatchFiles(before, after);
  for (UnresolvedSector& lost : merged.unresolved) {
    if (!lost.file_name) continue;
    for (const FileCheck& file : after.files) {
      // The first file of that name in the merged catalogue supplies the index.
      if (file.name == *lost.file_name) {
        lost.file_index = file.index;
        break;
      }
    }
  }
  // Moved last, because each dump's sector lists were filled in while the copies were chosen.
  for (ReadDump& dump : read) merged.dumps.push_back(std::move(dump.sectors));
  return merged;
}

}  // namespace kestrel

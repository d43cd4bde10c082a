#include "cartridge/microdrive_pack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>

#include "cartridge/sector.h"
#include "syntax/basic_tokens.h"
#include "syntax/microdrive_loads.h"
#include "syntax/tape_loads.h"
#include "tape/file_header.h"
#include "words/plural.h"
#include "words/quoted_name.h"
#include "words/trimmed_name.h"

namespace kestrel {
namespace {

// The bytes the Interface 1's system variables take below the program.
constexpr int kInterface1Variables = kPackedProgramAddress - kTapeProgramAddress;

// A stored value as the messages show it: whole numbers as they are, any
// other in the shortest form that says it.
std::string NumberWords(double value) {
  if (std::abs(value) < 1e15 && std::trunc(value) == value) {
    return std::to_string(static_cast<int64_t>(value));
  }
  char words[32];
  std::snprintf(words, sizeof words, "%g", value);
  return words;
}

// The program's lines: as many bytes as its second parameter says, at most
// all of its data.
size_t ProgramLength(const TapeFile& file) {
  return std::min(file.data.size(), static_cast<size_t>(file.parameter2));
}

// Gives a name of its own to every file whose name an earlier file has,
// and to every file of the blank name, which no microdrive load can ask
// for: its name trimmed with a digit after it, or with its last characters
// replaced by the digits when that would pass 10 bytes, never a name any
// file has or is given.
void GiveOwnNames(std::vector<PackedTapeFile>& files, std::vector<std::string>& done) {
  std::set<std::string> names;
  for (const PackedTapeFile& packed : files) names.insert(PaddedName(packed.file.name));
  std::set<std::string> used;
  const std::string blank = PaddedName("");
  for (PackedTapeFile& packed : files) {
    const std::string name = PaddedName(packed.file.name);
    if (name != blank && used.insert(name).second) continue;
    const std::string_view stem = TrimmedName(name);
    std::string own;
    for (int number = 1;; ++number) {
      const std::string digits = std::to_string(number);
      own = PaddedName(std::string(stem.substr(0, std::min(stem.size(), 10 - digits.size()))) +
                       digits);
      if (names.count(own) == 0 && used.count(own) == 0) break;
    }
    used.insert(own);
    done.push_back(QuotedName(name) + " (" + packed.origin + ") is named " + QuotedName(own));
    packed.file.name = own;
  }
}

// The file of type `wanted` that a load finds from `from` on: named `name`
// (10 bytes) unless that is empty; the first such file before `from` when
// none lies after it and a name is asked for.
std::optional<size_t> FileFound(const std::vector<PackedTapeFile>& files,
                                const std::vector<std::string>& tape_names, size_t from,
                                WantedFile wanted, const std::optional<std::string>& name) {
  const auto fits = [&](size_t index) {
    return files[index].file.type == static_cast<int>(wanted) &&
           (!name || tape_names[index] == *name);
  };
  for (size_t index = from; index < files.size(); ++index) {
    if (fits(index)) return index;
  }
  if (name) {
    for (size_t index = 0; index < from && index < files.size(); ++index) {
      if (fits(index)) return index;
    }
  }
  return std::nullopt;
}

// The memory a loader needs below RAMTOP beside the Interface 1, against
// its CLEAR: a warning when it falls short.
void CheckMemory(const LoaderFacts& facts, int program_length, std::vector<std::string>& warnings,
                 const std::string& where) {
  if (facts.clears.empty()) return;
  const KeywordNumber& clear = facts.clears.front();
  // Any other value stops CLEAR itself with "B Integer out of range".
  if (!(clear.value >= 0 && clear.value <= 65535)) return;
  const int needed =
      kPackedProgramAddress + program_length + kMicrodriveChannelSize + kMicrodriveLoadMargin;
  if (clear.value >= needed) return;
  warnings.push_back(where + "memory: line " + std::to_string(clear.line) + ": CLEAR " +
                     NumberWords(clear.value) + " leaves too little room beside the Interface 1 (" +
                     Plural(static_cast<int64_t>(needed - clear.value), "byte", "bytes") +
                     " missing: the program and a microdrive channel need RAMTOP " +
                     std::to_string(needed) + " or more)");
}

void CheckAddresses(const LoaderFacts& facts, int program_length,
                    std::vector<std::string>& warnings, const std::string& where) {
  for (const KeywordNumber& address : facts.addresses) {
    if (address.value < kTapeProgramAddress ||
        address.value >= kTapeProgramAddress + program_length) {
      continue;
    }
    warnings.push_back(where + "fixed addresses: line " + std::to_string(address.line) + ": " +
                       std::string(KeywordSpelling(address.keyword)) + " " +
                       NumberWords(address.value) + " lies inside the program, which sits " +
                       std::to_string(kInterface1Variables) +
                       " bytes higher beside the Interface 1");
  }
}

}  // namespace

MicrodriveReady MakeMicrodriveReady(std::vector<PackedTapeFile>& files) {
  MicrodriveReady ready;
  std::vector<std::string> tape_names;
  for (const PackedTapeFile& packed : files) tape_names.push_back(PaddedName(packed.file.name));
  GiveOwnNames(files, ready.done);

  for (size_t index = 0; index < files.size(); ++index) {
    PackedTapeFile& packed = files[index];
    if (packed.file.type != file_header::kProgram) continue;
    const std::string where = packed.origin + ": " + QuotedName(packed.file.name) + ": ";
    const std::string_view data = packed.file.data;
    const size_t original_length = ProgramLength(packed.file);
    const LoaderFacts facts = ReadLoaderFacts(data.substr(0, original_length));

    std::vector<LoadRewrite> rewrites;
    size_t from = index + 1;
    std::string stopped;  // why the loads from here on are left
    for (const TapeLoad& load : facts.loads) {
      if (load.checks_save) continue;
      const std::string statement = "line " + std::to_string(load.line) + ": " +
                                    std::string(KeywordSpelling(load.keyword)) + " ";
      const std::string named = load.name ? QuotedName(*load.name) : "of an expression";
      std::string reason;
      std::optional<size_t> found;
      if (!stopped.empty()) {
        reason = stopped;
      } else if (!load.unknown_order.empty()) {
        reason = load.unknown_order;
      } else if (!load.name) {
        reason = "its name is a variable or an expression";
      } else {
        const std::optional<std::string> wanted_name =
            load.name->empty() ? std::nullopt : std::optional<std::string>(PaddedName(*load.name));
        if (load.name->size() <= static_cast<size_t>(sector::kNameLength)) {
          found = FileFound(files, tape_names, from, load.wanted, wanted_name);
        }
        if (!found) {
          reason = wanted_name ? "no file of its kind is named so"
                               : "no file of its kind is left on the tapes";
        }
      }
      if (!found) {
        ready.warnings.push_back(where + statement + named + " left as it is: " + reason);
        if (stopped.empty()) stopped = "it comes after line " + std::to_string(load.line) + "'s";
        continue;
      }
      rewrites.push_back({load.keyword_at, load.name_at, load.name_end,
                          std::string(TrimmedName(files[*found].file.name))});
      from = *found + 1;
    }
    const MicrodriveLoads rewritten =
        RewriteTapeLoads(data, static_cast<int>(original_length), rewrites);
    for (const size_t keyword : rewritten.too_long) {
      for (const TapeLoad& load : facts.loads) {
        if (load.keyword_at != keyword) continue;
        ready.warnings.push_back(where + "line " + std::to_string(load.line) + ": " +
                                 std::string(KeywordSpelling(load.keyword)) + " " +
                                 QuotedName(*load.name) +
                                 " left as it is: the line would pass 65535 bytes");
      }
    }
    CheckAddresses(facts, static_cast<int>(original_length), ready.warnings, where);
    if (rewritten.rewritten == 0) continue;
    CheckMemory(facts, rewritten.program_length, ready.warnings, where);
    packed.file.data = rewritten.data;
    packed.file.parameter2 = rewritten.program_length;
    ready.done.push_back(QuotedName(packed.file.name) + ": " +
                         Plural(rewritten.rewritten, "load", "loads") +
                         " rewritten for microdrive 1");
  }
  return ready;
}

std::string MachineCodeLoaderProblem(const PackReading& reading) {
  const PackedTapeFile* program = nullptr;
  for (const PackedTapeFile& packed : reading.files) {
    if (packed.tape == reading.problem_tape && packed.file.type == file_header::kProgram) {
      program = &packed;
    }
  }
  if (program == nullptr) return reading.problem;
  return reading.problem + "; the program " + QuotedName(program->file.name) + " (" +
         program->origin +
         ") loads it with machine code of its own, which cannot load from a microdrive: its "
         "loader must be changed by hand";
}

}  // namespace kestrel

#include "cli/output_folder.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "cli/path_name.h"
#include "cli/plain_words.h"

namespace kestrel {
namespace {

constexpr std::string_view kTemporaryPrefix = ".kestrel-tmp-";

std::string TemporaryName(int serial, std::string_view suffix = {}) {
  return std::string(kTemporaryPrefix) + std::to_string(CurrentProcessId()) + "-" +
         std::to_string(serial) + std::string(suffix);
}

bool IsConversionFileName(std::string_view name) {
  if (name == "catalog.txt" || name == "tape.tap") return true;
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || digits >= name.size() || name[digits] != ' ') return false;
  return name.ends_with(".bin") || name.ends_with(".tap");
}

}  // namespace

bool HoldsOnlyConversionFiles(const OpenFolder& parent, const std::string& name) {
  OpenFolder folder;
  if (folder.OpenSubfolder(parent, name) != 0) return false;
  std::vector<std::string> entries;
  if (!folder.List(entries)) return false;
  for (const std::string& entry : entries) {
    if (!IsConversionFileName(entry) || folder.KindOf(entry) != EntryKind::kFile) return false;
  }
  return true;
}

OutputParent::OutputParent(std::string path) : path_(std::move(path)) {
  // A folder in a drive's current folder ("C:out", Windows) is made from the
  // whole path: the C++ library cannot climb from "C:out" up to "C:" itself.
  std::filesystem::path folder(path_);
  std::error_code made;
  if (folder.has_root_name() && !folder.has_root_directory()) {
    folder = std::filesystem::absolute(folder, made);
  }
  std::filesystem::create_directories(folder, made);
  const int opened = folder_.Open(path_);
  if (opened != 0) {
    // Why the folder could not be made tells more than its absence.
    const int err = opened == ENOENT && made ? made.value() : opened;
    problem_ = "cannot use the output folder " + path_ + " (" + ErrnoWords(err) + ")";
  }
}

OutputParent::~OutputParent() = default;

std::string OutputParent::Shown(std::string_view name) const {
  if (path_ == ".") return std::string(name);
  // No "/" after a separator already there, or after a drive ("C:") on
  // Windows: where the last part of the path is empty.
  const bool separated = !path_.empty() && LastPathPart(path_).empty();
  return path_ + (separated ? "" : "/") + std::string(name);
}

void OutputParent::RemoveStaleTemporaries() const {
  std::vector<std::string> entries;
  if (!folder_.List(entries)) return;
  for (const std::string& entry : entries) {
    if (!entry.starts_with(kTemporaryPrefix)) continue;
    const std::string_view rest = std::string_view(entry).substr(kTemporaryPrefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos) continue;
    long pid = 0;
    bool digits = true;
    for (const char c : rest.substr(0, dash)) {
      digits = digits && c >= '0' && c <= '9' && pid < 100000000;
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid == CurrentProcessId()) continue;
    if (ProcessHasEnded(pid)) folder_.RemoveTree(entry);
  }
}

std::string OutputParent::WriteWhole(const std::string& name, const std::vector<FolderFile>& files,
                                     int serial, const std::atomic<int>& stop) const {
  const std::string shown = Shown(name);
  const auto cannot_write = [&](int err) {
    return "cannot write the folder " + shown + " (" + ErrnoWords(err) + ")";
  };
  const std::string temporary = TemporaryName(serial);
  if (const int made = folder_.MakeFolder(temporary); made != 0) {
    if (made != EEXIST) return cannot_write(made);
    // Left by an earlier process of the same number.
    folder_.RemoveTree(temporary);
    if (const int again = folder_.MakeFolder(temporary); again != 0) return cannot_write(again);
  }
  const auto abandon = [&](std::string problem) {
    folder_.RemoveTree(temporary);
    return problem;
  };
  // Why the earlier entry of the name, of kind `kind`, may not be replaced;
  // "" when it may.
  const auto refusal = [&](EntryKind kind) -> std::string {
    if (kind != EntryKind::kFolder) {
      return shown + " exists and is not a folder; it was left as it is";
    }
    if (!HoldsOnlyConversionFiles(folder_, name)) {
      return shown + " holds files a conversion does not write; it was left as it is";
    }
    return "";
  };

  {
    OpenFolder written;
    if (const int err = written.OpenSubfolder(folder_, temporary); err != 0) {
      return abandon(cannot_write(err));
    }
    for (const FolderFile& file : files) {
      if (const int err = written.WriteNewFile(file.name, file.bytes); err != 0) {
        return abandon(cannot_write(err));
      }
      if (stop.load() != 0) break;
    }
  }
  if (stop.load() != 0) return abandon("interrupted");

  // A file system without exchanging renames: the earlier folder is moved
  // aside, the new one put in its place, and the earlier one removed.
  const auto replace_through_aside = [&]() -> std::string {
    const std::string aside = TemporaryName(serial, "-old");
    const EntryKind kind = folder_.KindOf(name);
    const bool earlier = kind != EntryKind::kMissing;
    if (earlier) {
      if (std::string problem = refusal(kind); !problem.empty()) return abandon(problem);
      if (const int err = folder_.Rename(name, aside); err != 0) return abandon(cannot_write(err));
    }
    if (const int err = folder_.Rename(temporary, name); err != 0) {
      if (earlier) folder_.Rename(aside, name);
      return abandon(cannot_write(err));
    }
    if (earlier) folder_.RemoveTree(aside);
    return "";
  };

  for (int attempt = 0; attempt < 10; ++attempt) {
    const int renamed = folder_.RenameNoReplace(temporary, name);
    if (renamed == 0) return "";
    if (renamed == EINVAL || renamed == ENOSYS) return replace_through_aside();
    if (renamed != EEXIST) return abandon(cannot_write(renamed));
    const EntryKind kind = folder_.KindOf(name);
    if (kind == EntryKind::kMissing) continue;  // gone since
    if (std::string problem = refusal(kind); !problem.empty()) return abandon(problem);
    // One step: the new folder takes the name, the earlier one the
    // temporary name, from which it is removed.
    const int exchanged = folder_.RenameExchange(temporary, name);
    if (exchanged == 0) {
      folder_.RemoveTree(temporary);
      return "";
    }
    if (exchanged == EINVAL || exchanged == ENOSYS) return replace_through_aside();
    if (exchanged != ENOENT) return abandon(cannot_write(exchanged));
  }
  return abandon(cannot_write(EEXIST));
}

}  // namespace kestrel

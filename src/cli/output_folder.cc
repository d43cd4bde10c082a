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
  if (name == "catalog.txt" || name == "tape.tap" || name == "tape.tzx") return true;
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || digits >= name.size() || name[digits] != ' ') return false;
  return name.ends_with(".bin") || name.ends_with(".tap") || name.ends_with(".tzx") ||
         name.ends_with(".png") || name.ends_with(".bas");
}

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

// One output folder on its way into place: written whole under a temporary
// name beside it, then renamed to its own name, taking the place of an
// earlier folder of the name that holds only what a conversion writes.
class FolderPlacement {
 public:
  FolderPlacement(const OpenFolder& parent, const std::string& name, std::string shown, int serial)
      : parent_(parent),
        name_(name),
        shown_(std::move(shown)),
        temporary_(TemporaryName(serial)),
        aside_(TemporaryName(serial, "-old")) {}

  // Makes the temporary folder, empty.
  Problem MakeTemporary() const {
    if (const int made = parent_.MakeFolder(temporary_); made != 0) {
      if (made != EEXIST) return CannotWrite(made);
      // Left by an earlier process of the same number.
      parent_.RemoveTree(temporary_);
      if (const int again = parent_.MakeFolder(temporary_); again != 0) return CannotWrite(again);
    }
    return Problem::None();
  }

  // Writes `files` into the temporary folder, stopping once `stop` is set.
  Problem Fill(const std::vector<FolderFile>& files, const std::atomic<int>& stop) const {
    {
      OpenFolder written;
      if (const int err = written.OpenSubfolder(parent_, temporary_); err != 0) {
        return CannotWrite(err);
      }
      for (const FolderFile& file : files) {
        if (const int err = written.WriteNewFile(file.name, file.bytes); err != 0) {
          return CannotWrite(err);
        }
        if (stop.load() != 0) break;
      }
    }
    if (stop.load() != 0) return Problem("interrupted");
    return Problem::None();
  }

  // Renames the temporary folder to the name. An earlier folder of the name
  // is exchanged with it in one step and then removed.
  Problem PutInPlace() const {
    for (int attempt = 0; attempt < 10; ++attempt) {
      const int renamed = parent_.RenameNoReplace(temporary_, name_);
      if (renamed == 0) return Problem::None();
      if (renamed == EINVAL || renamed == ENOSYS) return ReplaceThroughAside();
      if (renamed != EEXIST) return CannotWrite(renamed);
      const EntryKind kind = parent_.KindOf(name_);
      if (kind == EntryKind::kMissing) continue;  // gone since
      if (Problem refused = Refusal(kind)) return refused;
      // The new folder takes the name, the earlier one the temporary name,
      // from which it is removed.
      const int exchanged = parent_.RenameExchange(temporary_, name_);
      if (exchanged == 0) {
        parent_.RemoveTree(temporary_);
        return Problem::None();
      }
      if (exchanged == EINVAL || exchanged == ENOSYS) return ReplaceThroughAside();
      if (exchanged != ENOENT) return CannotWrite(exchanged);
    }
    return CannotWrite(EEXIST);
  }

  // What is left of a folder that did not go into place.
  void RemoveTemporary() const { parent_.RemoveTree(temporary_); }

 private:
  Problem CannotWrite(int err) const {
    return Problem("cannot write the folder " + shown_ + " (" + ErrnoWords(err) + ")");
  }

  // Why the earlier entry of the name, of kind `kind`, may not be replaced.
  Problem Refusal(EntryKind kind) const {
    if (kind != EntryKind::kFolder) {
      return Problem(shown_ + " exists and is not a folder; it was left as it is");
    }
    if (!HoldsOnlyConversionFiles(parent_, name_)) {
      return Problem(shown_ + " holds files a conversion does not write; it was left as it is");
    }
    return Problem::None();
  }

  // A file system without exchanging renames: the earlier folder is moved
  // aside, the new one put in its place, and the earlier one removed.
  Problem ReplaceThroughAside() const {
    const EntryKind kind = parent_.KindOf(name_);
    const bool earlier = kind != EntryKind::kMissing;
    if (earlier) {
      if (Problem refused = Refusal(kind)) return refused;
      if (const int err = parent_.Rename(name_, aside_); err != 0) return CannotWrite(err);
    }
    if (const int err = parent_.Rename(temporary_, name_); err != 0) {
      if (earlier) parent_.Rename(aside_, name_);
      return CannotWrite(err);
    }
    if (earlier) parent_.RemoveTree(aside_);
    return Problem::None();
  }

  const OpenFolder& parent_;
  const std::string& name_;
  const std::string shown_;
  const std::string temporary_;
  const std::string aside_;
};

}  // namespace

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
    problem_ = Problem("cannot use the output folder " + path_ + " (" + ErrnoWords(err) + ")");
  }
}

OutputParent::~OutputParent() = default;

std::string OutputParent::Shown(std::string_view name) const { return PathInFolder(path_, name); }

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

Problem OutputParent::WriteWhole(const std::string& name, const std::vector<FolderFile>& files,
                                 int serial, const std::atomic<int>& stop) const {
  const FolderPlacement placement(folder_, name, Shown(name), serial);
  if (Problem problem = placement.MakeTemporary()) return problem;
  Problem problem = placement.Fill(files, stop);
  if (!problem) problem = placement.PutInPlace();
  if (problem) placement.RemoveTemporary();
  return problem;
}

}  // namespace kestrel

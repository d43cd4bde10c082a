#include "cli/output_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "cli/plain_words.h"

namespace kestrel {
namespace {

constexpr std::string_view kTemporaryPrefix = ".kestrel-tmp-";

std::string TemporaryName(int serial, std::string_view suffix = {}) {
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(serial) +
         std::string(suffix);
}

// The names in the folder `fd` (which stays open), or nothing when it cannot
// be read.
bool ListEntries(int fd, std::vector<std::string>& names) {
  const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return false;
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    ::close(own);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return true;
}

// Removes the entry `name` of the folder `parent_fd` with everything in it. A
// symbolic link is removed itself; nothing outside is touched.
void RemoveTree(int parent_fd, const std::string& name) {
  struct stat status;
  if (::fstatat(parent_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(status.st_mode)) {
    ::unlinkat(parent_fd, name.c_str(), 0);
    return;
  }
  const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // A folder without write permission could not lose its entries.
    ::fchmod(fd, 0700);
    std::vector<std::string> entries;
    ListEntries(fd, entries);
    for (const std::string& entry : entries) RemoveTree(fd, entry);
    ::close(fd);
  }
  ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
}

// Writes one file, new, into the folder `dir_fd`; returns 0 or the errno.
int WriteFile(int dir_fd, const FolderFile& file) {
  const int fd = ::openat(dir_fd, file.name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  std::string_view rest = file.bytes;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int err = written < 0 ? errno : ENOSPC;
      ::close(fd);
      return err;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  // A file system that stores late may report a full disk only here.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

bool IsConversionFileName(std::string_view name) {
  if (name == "catalog.txt" || name == "tape.tap") return true;
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || digits >= name.size() || name[digits] != ' ') return false;
  return name.ends_with(".bin") || name.ends_with(".tap");
}

}  // namespace

bool HoldsOnlyConversionFiles(int parent_fd, const std::string& name) {
  const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<std::string> entries;
  bool only = ListEntries(fd, entries);
  for (const std::string& entry : entries) {
    struct stat status;
    if (!IsConversionFileName(entry) ||
        ::fstatat(fd, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      only = false;
      break;
    }
  }
  ::close(fd);
  return only;
}

OutputParent::OutputParent(std::string path) : path_(std::move(path)) {
  std::error_code made;
  std::filesystem::create_directories(path_, made);
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    // Why the folder could not be made tells more than its absence.
    const int err = errno == ENOENT && made ? made.value() : errno;
    problem_ = "cannot use the output folder " + path_ + " (" + ErrnoWords(err) + ")";
  }
}

OutputParent::~OutputParent() {
  if (fd_ >= 0) ::close(fd_);
}

std::string OutputParent::Shown(std::string_view name) const {
  if (path_ == ".") return std::string(name);
  return path_ + (path_.ends_with('/') ? "" : "/") + std::string(name);
}

void OutputParent::RemoveStaleTemporaries() const {
  std::vector<std::string> entries;
  if (fd_ < 0 || !ListEntries(fd_, entries)) return;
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
    if (!digits || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) RemoveTree(fd_, entry);
  }
}

std::string OutputParent::WriteWhole(const std::string& name, const std::vector<FolderFile>& files,
                                     int serial, const std::atomic<int>& stop) const {
  const std::string shown = Shown(name);
  const auto cannot_write = [&](int err) {
    return "cannot write the folder " + shown + " (" + ErrnoWords(err) + ")";
  };
  const std::string temporary = TemporaryName(serial);
  if (::mkdirat(fd_, temporary.c_str(), 0777) != 0) {
    if (errno != EEXIST) return cannot_write(errno);
    // Left by an earlier process of the same number.
    RemoveTree(fd_, temporary);
    if (::mkdirat(fd_, temporary.c_str(), 0777) != 0) return cannot_write(errno);
  }
  const auto abandon = [&](std::string problem) {
    RemoveTree(fd_, temporary);
    return problem;
  };

  const int dir = ::openat(fd_, temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return abandon(cannot_write(errno));
  for (const FolderFile& file : files) {
    const int err = WriteFile(dir, file);
    if (err != 0) {
      ::close(dir);
      return abandon(cannot_write(err));
    }
    if (stop.load() != 0) break;
  }
  ::close(dir);
  if (stop.load() != 0) return abandon("interrupted");

  for (int attempt = 0; attempt < 10; ++attempt) {
    if (::renameat2(fd_, temporary.c_str(), fd_, name.c_str(), RENAME_NOREPLACE) == 0) return "";
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without exchanging renames: the earlier folder is moved
      // aside, the new one put in its place, and the earlier one removed.
      const std::string aside = TemporaryName(serial, "-old");
      struct stat status;
      const bool earlier = ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
      if (earlier && !S_ISDIR(status.st_mode)) {
        return abandon(shown + " exists and is not a folder; it was left as it is");
      }
      if (earlier && !HoldsOnlyConversionFiles(fd_, name)) {
        return abandon(shown + " holds files a conversion does not write; it was left as it is");
      }
      if (earlier && ::renameat(fd_, name.c_str(), fd_, aside.c_str()) != 0) {
        return abandon(cannot_write(errno));
      }
      if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
        const int err = errno;
        if (earlier) ::renameat(fd_, aside.c_str(), fd_, name.c_str());
        return abandon(cannot_write(err));
      }
      if (earlier) RemoveTree(fd_, aside);
      return "";
    }
    if (errno != EEXIST) return abandon(cannot_write(errno));
    struct stat status;
    if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since
    if (!S_ISDIR(status.st_mode)) {
      return abandon(shown + " exists and is not a folder; it was left as it is");
    }
    if (!HoldsOnlyConversionFiles(fd_, name)) {
      return abandon(shown + " holds files a conversion does not write; it was left as it is");
    }
    // One step: the new folder takes the name, the earlier one the
    // temporary name, from which it is removed.
    if (::renameat2(fd_, temporary.c_str(), fd_, name.c_str(), RENAME_EXCHANGE) == 0) {
      RemoveTree(fd_, temporary);
      return "";
    }
    if (errno != ENOENT) return abandon(cannot_write(errno));
  }
  return abandon(cannot_write(EEXIST));
}

}  // namespace kestrel

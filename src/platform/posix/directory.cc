#include "platform/directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "failure/program_location.h"
#include "platform/posix/folder_entries.h"

namespace kestrel {
namespace {

struct SplitName {
  std::string folder;  // "" for the directory itself
  std::string base;
};

SplitName Split(std::string_view name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(name)};
  return {std::string(name.substr(0, slash + 1)), std::string(name.substr(slash + 1))};
}

// A folder part ("" or ending in "/") and a name within it.
std::string Join(const std::string& folder, const std::string& name) {
  std::string joined;
  joined.reserve(folder.size() + name.size());
  joined.append(folder);
  joined.append(name);
  return joined;
}

bool Exists(int dir_fd, const std::string& name) {
  struct stat status;
  return ::fstatat(dir_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The code for a name that could not be opened: a missing folder on the way
// is "path not found" rather than "file not found".
int OpenErrorCode(int dir_fd, const std::string& name, int err) {
  if (err == ENOENT) {
    const SplitName split = Split(name);
    if (!split.folder.empty()) {
      struct stat status;
      if (::fstatat(dir_fd, split.folder.c_str(), &status, 0) != 0 || !S_ISDIR(status.st_mode)) {
        return error::kPathNotFound;
      }
    }
  }
  return ErrorCodeForErrno(err);
}

// The descriptor a handle holds.
int Fd(NativeHandle handle) { return static_cast<int>(handle); }

}  // namespace

Directory Directory::StartDirectory() { return Open("."); }

Directory Directory::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, location::kEnterWorkDirectory);
  return Directory(fd);
}

std::string Directory::Resolve(std::string_view name) const {
  std::string given(name);
  if (given.empty()) return given;
  const SplitName split = Split(given);
  auto same = [&](const std::string& entry) {
    return ::strcasecmp(entry.c_str(), split.base.c_str()) == 0;
  };
  if (split.folder.empty() && listing_) {
    // A folder of the program's own: its listing is the truth, and no name
    // needs looking up on the disk.
    for (const std::string& entry : *listing_) {
      if (same(entry)) return entry;
    }
    return given;
  }
  if (Exists(Fd(handle()), given)) return given;
  std::string match;
  ForEachEntry(Fd(handle()), split.folder, [&](std::string entry) {
    if (!same(entry)) return false;
    match = Join(split.folder, entry);
    return true;
  });
  return match.empty() ? given : match;
}

void Directory::NoteCreated(const std::string& name) const {
  if (!listing_ || name.find('/') != std::string::npos) return;
  for (const std::string& entry : *listing_) {
    if (entry == name) return;
  }
  listing_->push_back(name);
}

void Directory::NoteRemoved(const std::string& name) const {
  if (!listing_) return;
  std::erase(*listing_, name);
}

namespace {

// Opens `resolved` (a name as Resolve gives it) with the open(2) flags and
// returns the descriptor; a directory opened for reading fails with 75.
int OpenDescriptor(int dir_fd, const std::string& resolved, int flags, int role) {
  int fd;
  do {
    fd = ::openat(dir_fd, resolved.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(OpenErrorCode(dir_fd, resolved, errno), role + location::kOpen);
  // A folder opened for writing has failed already (EISDIR); one opened for
  // reading is refused here.
  if ((flags & O_ACCMODE) != O_RDONLY) return fd;
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    Fail(error::kAccessDenied, role + location::kOpen);
  }
  return fd;
}

}  // namespace

NativeHandle Directory::OpenForReading(std::string_view name, int role) const {
  if (name.empty()) Fail(error::kBadFileName, role + location::kOpen);
  // Non-blocking, so that a named pipe given as the file cannot hold the
  // program at the open.
  return OpenDescriptor(Fd(handle()), Resolve(name), O_RDONLY | O_NONBLOCK, role);
}

ByteFile Directory::CreateByteFile(std::string_view name, int role) const {
  if (name.empty()) Fail(error::kBadFileName, role + location::kOpen);
  const std::string resolved = Resolve(name);
  // O_NOFOLLOW: an output never reaches a file elsewhere through a link; the
  // open fails (ELOOP, code 75) before anything is emptied.
  const int fd =
      OpenDescriptor(Fd(handle()), resolved, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, role);
  NoteCreated(resolved);
  return ByteFile(fd, role);
}

std::optional<FileIdentity> Directory::IdentityOf(std::string_view name) const {
  struct stat status;
  if (::fstatat(Fd(handle()), Resolve(name).c_str(), &status, 0) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

FolderLock Directory::LockForRun(int location) const {
  // A descriptor of its own: the lock lives with it, whatever this object
  // enters and leaves later.
  const int fd = ::openat(Fd(handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, location);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    Fail(err == EWOULDBLOCK ? error::kAccessDenied : ErrorCodeForErrno(err), location);
  }
  return FolderLock(fd);
}

TextFile Directory::OpenTextOutput(std::string_view name, int role) const {
  return TextFile(CreateByteFile(name, role));
}

void Directory::RemoveTree(std::string_view name) const {
  const std::string resolved = Resolve(name);
  RemoveTreeAt(Fd(handle()), resolved, /*make_writable=*/false);
  NoteRemoved(resolved);
}

void Directory::MakeDirectory(std::string_view name, int location) {
  const std::string folder(name);
  if (::mkdirat(Fd(handle()), folder.c_str(), 0777) != 0) FailWithErrno(errno, location);
  NoteCreated(folder);
  made_ = folder;
}

void Directory::Enter(std::string_view name, int location) {
  const std::string resolved = Resolve(name);
  const int fd =
      ::openat(Fd(handle()), resolved.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, location);
  handle_ = OwnedHandle(fd);
  listing_.reset();
  // A folder just made by this object holds nothing but what it puts there.
  if (resolved == made_) listing_.emplace();
  made_.clear();
}

void Directory::Leave(int location) {
  const int fd = ::openat(Fd(handle()), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, location);
  handle_ = OwnedHandle(fd);
  listing_.reset();
}

}  // namespace kestrel

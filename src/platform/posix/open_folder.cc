/*
 * Carries out OpenFolder on POSIX systems through the descriptor in handle_, making every change
 * with the *at calls relative to it, so that a folder renamed meanwhile is still the one changed.
 * Each operation returns 0 or the errno value instead of failing; path_ stays empty.
 */
#include "platform/open_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/folder_entries.h"

namespace kestrel {
namespace {

int Fd(NativeHandle handle) { return static_cast<int>(handle); }

}  // namespace

OpenFolder::OpenFolder(OpenFolder&& other) noexcept = default;
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept = default;
OpenFolder::~OpenFolder() = default;

int OpenFolder::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  *this = OpenFolder();
  handle_ = OwnedHandle(fd);
  return 0;
}

int OpenFolder::OpenSubfolder(const OpenFolder& parent, const std::string& name) {
  // O_NOFOLLOW: a link of that name fails with ELOOP instead of being entered.
  const int fd = ::openat(Fd(parent.handle_.get()), name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  *this = OpenFolder();
  handle_ = OwnedHandle(fd);
  return 0;
}

bool OpenFolder::List(std::vector<std::string>& names) const {
  return handle_.is_open() && ForEachEntry(Fd(handle_.get()), "", [&](std::string entry) {
           names.push_back(std::move(entry));
           return false;
         });
}

EntryKind OpenFolder::KindOf(const std::string& name) const {
  struct stat status;
  // The link itself is examined, so it is kOther whatever it leads to; any failed lookup, not only
  // ENOENT, counts as kMissing.
  if (::fstatat(Fd(handle_.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return EntryKind::kMissing;
  }
  if (S_ISDIR(status.st_mode)) return EntryKind::kFolder;
  if (S_ISREG(status.st_mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

void OpenFolder::RemoveTree(const std::string& name) const {
  // make_writable: folders lacking write permission are still emptied.
  RemoveTreeAt(Fd(handle_.get()), name, /*make_writable=*/true);
}

int OpenFolder::MakeFolder(const std::string& name) const {
  return ::mkdirat(Fd(handle_.get()), name.c_str(), 0777) == 0 ? 0 : errno;
}

int OpenFolder::WriteNewFile(const std::string& name, std::string_view bytes) const {
  // O_EXCL with O_NOFOLLOW: any existing entry of the name, a dangling link too, fails with
  // EEXIST.
  const int fd = ::openat(Fd(handle_.get()), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes would repeat without end, so it is reported as a full disk.
    if (written <= 0) {
      const int err = written < 0 ? errno : ENOSPC;
      ::close(fd);
      return err;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  // A file system that stores late may report a full disk only here.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

int OpenFolder::RenameNoReplace(const std::string& from, const std::string& to) const {
  const int fd = Fd(handle_.get());
  return ::renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int OpenFolder::RenameExchange(const std::string& first, const std::string& second) const {
  const int fd = Fd(handle_.get());
  return ::renameat2(fd, first.c_str(), fd, second.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

int OpenFolder::Rename(const std::string& from, const std::string& to) const {
  const int fd = Fd(handle_.get());
  return ::renameat(fd, from.c_str(), fd, to.c_str()) == 0 ? 0 : errno;
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

bool ProcessHasEnded(long process_id) {
  // Signal 0 only checks; EPERM means the process runs under another user, so only ESRCH counts as
  // ended.
  return ::kill(static_cast<pid_t>(process_id), 0) != 0 && errno == ESRCH;
}

}  // namespace kestrel

#include "platform/path_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/read_to_end.h"

namespace kestrel {

PathFile ReadPathFile(const std::string& path, const std::function<int64_t(int64_t)>& read_limit) {
  PathFile file;
  file.kind = PathFile::Kind::kOther;
  // Non-blocking, so that a named pipe cannot hold the run at the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.err = errno;
    return file;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    file.err = errno;
    ::close(fd);
    return file;
  }
  file.kind = S_ISDIR(status.st_mode)   ? PathFile::Kind::kFolder
              : S_ISREG(status.st_mode) ? PathFile::Kind::kOrdinary
                                        : PathFile::Kind::kOther;
  file.length = status.st_size;
  file.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  const int64_t limit = file.kind == PathFile::Kind::kOrdinary ? read_limit(file.length) : -1;
  if (limit > 0 && !ReadToEnd(static_cast<NativeHandle>(fd), static_cast<uint64_t>(file.length),
                              static_cast<uint64_t>(limit), file.bytes)) {
    file.err = errno;
  }
  ::close(fd);
  return file;
}

PathEntry LookAtPath(const std::string& path) {
  PathEntry entry;
  struct stat status {};
  entry.exists = ::lstat(path.c_str(), &status) == 0;
  entry.target_exists = entry.exists && ::stat(path.c_str(), &status) == 0;
  if (entry.target_exists) {
    entry.target_is_folder = S_ISDIR(status.st_mode);
    entry.target = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  }
  return entry;
}

namespace {

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Puts the finished file `aside` in place as `path`: over whatever is there
// when `replace`, otherwise only where nothing is, so that a file made
// meanwhile by someone else is never lost. Returns 0 or an errno value.
int PutInPlace(const std::string& aside, const std::string& path, bool replace) {
  if (replace) return ::rename(aside.c_str(), path.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the exclusive rename: a new link fails where a
  // name exists just the same.
  if (::link(aside.c_str(), path.c_str()) != 0) return errno;
  ::unlink(aside.c_str());
  return 0;
}

// Makes the fixed hidden file `aside` anew: whatever is there, a file or a
// link, is removed first, so that nothing is written through it.
int MakeFixedAside(const std::string& aside) {
  if (::unlink(aside.c_str()) != 0 && errno != ENOENT) return -1;
  return ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

int WriteFileInPlace(const std::string& path, std::string_view bytes, bool replace,
                     AsideName aside_name) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string aside = folder + "." + base + ".kestrel-";
  int fd = -1;
  if (aside_name == AsideName::kFixed) {
    aside += "new";
    fd = MakeFixedAside(aside);
  } else {
    aside += std::to_string(::getpid()) + "-XXXXXX";
    fd = ::mkstemp(aside.data());
  }
  if (fd < 0) return errno;
  // The file gets the permissions of a new file, as if created by name; a
  // file changed in place (the fixed name, over an ordinary file) keeps its
  // own.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  struct stat status {};
  if (aside_name == AsideName::kFixed && replace && ::stat(path.c_str(), &status) == 0 &&
      S_ISREG(status.st_mode)) {
    mode = status.st_mode & 07777;
  }
  int err = 0;
  if (::fchmod(fd, mode) != 0 || !WriteAllTo(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0) err = PutInPlace(aside, path, replace);
  if (err != 0) ::unlink(aside.c_str());
  return err;
}

}  // namespace kestrel

#include "platform/posix/folder_entries.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace kestrel {

void RemoveTreeAt(int dir_fd, const std::string& name, bool make_writable) {
  struct stat status;
  if (::fstatat(dir_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(status.st_mode)) {
    ::unlinkat(dir_fd, name.c_str(), 0);
    return;
  }
  // O_NOFOLLOW: a link put in place of the folder since the check is not
  // followed out of it.
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    if (make_writable) ::fchmod(fd, 0700);
    std::vector<std::string> entries;
    ForEachEntry(fd, "", [&](std::string entry) {
      entries.push_back(std::move(entry));
      return false;
    });
    for (const std::string& entry : entries) RemoveTreeAt(fd, entry, make_writable);
    ::close(fd);
  }
  ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
}

}  // namespace kestrel

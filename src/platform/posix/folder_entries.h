// The entries of a folder open as a descriptor, and their removal, for both
// kinds of folder the program opens on POSIX systems.
#ifndef KESTREL_PLATFORM_POSIX_FOLDER_ENTRIES_H_
#define KESTREL_PLATFORM_POSIX_FOLDER_ENTRIES_H_

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace kestrel {

// Calls `visit` with each entry name of the folder `folder` (relative to
// `dir_fd`; "" for that folder itself), stopping when it returns true.
// Returns false when the folder cannot be read.
template <typename Visit>
bool ForEachEntry(int dir_fd, const std::string& folder, Visit visit) {
  const int fd =
      ::openat(dir_fd, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (visit(std::string(entry_name))) break;
  }
  ::closedir(dir);
  return true;
}

// Removes the entry `name` of the folder `dir_fd` with everything in it. A
// symbolic link is removed itself; nothing outside is touched. With
// `make_writable`, each folder is first given write permission, so that one
// without it still loses its entries; otherwise what may not be removed
// stays. What cannot be removed stays, silently.
void RemoveTreeAt(int dir_fd, const std::string& name, bool make_writable);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_POSIX_FOLDER_ENTRIES_H_

// A folder held open by the command-line face while it writes output folders
// into it, with each change made by name within it, and failures given as
// errno values for messages in the system's words. On POSIX systems it holds
// the folder's descriptor, so that the folder renamed meanwhile is still the
// one written to; on Windows its full path.
#ifndef KESTREL_PLATFORM_OPEN_FOLDER_H_
#define KESTREL_PLATFORM_OPEN_FOLDER_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/native_handle.h"
#include "platform/owned_handle.h"

namespace kestrel {

// An entry as it is itself: a symbolic link (a reparse point) is kOther,
// whatever it leads to.
enum class EntryKind { kMissing, kFile, kFolder, kOther };

class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();

  // Opens the folder at `path` (through links); 0 or the errno value.
  int Open(const std::string& path);
  // Opens the subfolder `name` of `parent`, not through a link.
  int OpenSubfolder(const OpenFolder& parent, const std::string& name);
  bool is_open() const { return handle_.is_open() || !path_.empty(); }

  // The names of the entries, without "." and ".."; false when the folder
  // cannot be read.
  bool List(std::vector<std::string>& names) const;
  EntryKind KindOf(const std::string& name) const;
  // Removes the entry with everything in it, whatever its permissions. A
  // link is removed itself; nothing outside is touched.
  void RemoveTree(const std::string& name) const;
  int MakeFolder(const std::string& name) const;
  // Writes a new file; an entry of the name, a link included, fails (EEXIST).
  int WriteNewFile(const std::string& name, std::string_view bytes) const;
  // Renames `from` to `to` where nothing is called `to` (EEXIST otherwise);
  // EINVAL or ENOSYS where the file system cannot tell in one step.
  int RenameNoReplace(const std::string& from, const std::string& to) const;
  // Exchanges two entries in one step; EINVAL or ENOSYS where the file
  // system cannot.
  int RenameExchange(const std::string& first, const std::string& second) const;
  // Renames `from` to `to`, over an entry of that name.
  int Rename(const std::string& from, const std::string& to) const;

 private:
  OwnedHandle handle_;  // the descriptor, on POSIX systems
  std::string path_;    // the full path, on Windows
};

// The number of this process.
long CurrentProcessId();
// True when no process of the number runs any more.
bool ProcessHasEnded(long process_id);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_OPEN_FOLDER_H_

// src/platform: the operating system and nothing else, behind one set of
// headers with posix/ and windows/ underneath: files and folders, handles,
// standard streams, signals and the number of processors.
//
// The program's current directory and every file-system operation made by
// name within it. Names are matched without regard to letter case, so an
// existing file is found in any case and a file created where one of the same
// name exists in another case reuses it. Folders are made, entered, left and
// removed by direct calls: no command interpreter is started.
#ifndef KESTREL_PLATFORM_DIRECTORY_H_
#define KESTREL_PLATFORM_DIRECTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_file.h"
#include "platform/native_handle.h"
#include "platform/owned_handle.h"
#include "platform/text_file.h"

namespace kestrel {

// Which file a name leads to: its device and inode (on Windows the volume's
// serial number and the file index). Two names lead to the same file when
// their identities are equal.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An exclusive hold on a folder for one run, taken on the folder itself so
// that no lock file is left behind; released when the object goes.
class FolderLock {
 public:
  FolderLock() = default;

 private:
  friend class Directory;
  explicit FolderLock(NativeHandle handle) : handle_(handle) {}
  OwnedHandle handle_;
};

class Directory {
 public:
  // The directory the process was started in.
  static Directory StartDirectory();
  // A directory given by path (for tests and tools).
  static Directory Open(const std::string& path);

  Directory(Directory&& other) noexcept = default;
  Directory& operator=(Directory&& other) noexcept = default;

  // The name under which `name` exists, matched without regard to case, or
  // `name` itself when nothing matches.
  std::string Resolve(std::string_view name) const;

  // The file `name` leads to (through links), or nothing when there is none.
  std::optional<FileIdentity> IdentityOf(std::string_view name) const;

  // Takes the folder for this run alone; a folder another run holds fails
  // with 75 at once, without waiting.
  FolderLock LockForRun(int location) const;

  // Opens an empty file for output: an existing one is emptied. A name that
  // is a symbolic link fails with 75 and nothing is written through it.
  ByteFile CreateByteFile(std::string_view name, int role) const;
  TextFile OpenTextOutput(std::string_view name, int role) const;
  // Opens the name (matched without regard to case) for reading, without
  // waiting for a writer should it be a named pipe; a directory fails with 75.
  NativeHandle OpenForReading(std::string_view name, int role) const;

  // Removes the named entry with everything in it, without asking. A
  // symbolic link is removed itself; nothing outside is touched. The outcome
  // is not examined: an entry that is not there, or stays, is no failure.
  void RemoveTree(std::string_view name) const;
  // Makes a subfolder; fails with the code of the system's error.
  void MakeDirectory(std::string_view name, int location);
  // Makes the named subfolder, or the parent folder, the current one.
  void Enter(std::string_view name, int location);
  void Leave(int location);

 private:
  explicit Directory(NativeHandle handle) : handle_(handle) {}

  NativeHandle handle() const { return handle_.get(); }
  // Keeps the cached listing in step with an entry this object made or removed.
  void NoteCreated(const std::string& name) const;
  void NoteRemoved(const std::string& name) const;

  OwnedHandle handle_;  // the folder itself
  // Its path, on systems that open names by path rather than within it.
  std::string path_;
  // The names in this folder when this object made it, kept up to date by
  // its own changes: every file in a folder of the program's own is one it
  // named, so a name missing as given need not be searched for by reading the
  // folder again for each new file. Other folders are read at every miss, as
  // files may appear in them at any time.
  mutable std::optional<std::vector<std::string>> listing_;
  std::string made_;  // the folder this object made last
};

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_DIRECTORY_H_

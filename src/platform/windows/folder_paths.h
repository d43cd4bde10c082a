// Paths of folders and of what is in them, as the wide-character Win32 calls
// take them.
#ifndef KESTREL_PLATFORM_WINDOWS_FOLDER_PATHS_H_
#define KESTREL_PLATFORM_WINDOWS_FOLDER_PATHS_H_

#include <string>

namespace kestrel {

// `path` made whole: from the drive's root, without "." or ".." steps. As
// given when the system cannot make it whole.
std::wstring FullPath(const std::wstring& path);

// Removes the entry at `path` with everything in it, read-only entries too.
// A reparse point (a symbolic link or a junction) is removed itself; nothing
// it leads to is touched. What cannot be removed stays, silently.
void RemoveTree(const std::wstring& path);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_WINDOWS_FOLDER_PATHS_H_

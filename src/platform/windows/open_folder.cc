/*
 * Implements OpenFolder on Windows by holding the folder's full path as text rather than an open
 * handle. Every operation builds the wide path of a child with Child and calls the matching Win32
 * function. Failures come back as errno values translated from the last Win32 error, so callers
 * see the same codes as on POSIX. Open or OpenSubfolder must succeed first, and List reports
 * failure until then.
 */
#include "platform/open_folder.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/windows/folder_paths.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_error.h"

namespace kestrel {
namespace {

std::wstring Child(const std::wstring& folder, std::string_view name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\') path.push_back(L'\\');
  return path + WideText(name);
}

int LastErrno() { return ErrnoForWin32Error(GetLastError()); }

}  // namespace

// The moved-from folder is left with an empty path, which List treats as not open.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) path_ = std::exchange(other.path_, {});
  return *this;
}

OpenFolder::~OpenFolder() = default;

int OpenFolder::Open(const std::string& path) {
  const std::wstring full = FullPath(WideText(path));
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
  path_ = NarrowText(full);
  return 0;
}

int OpenFolder::OpenSubfolder(const OpenFolder& parent, const std::string& name) {
  const std::wstring path = Child(WideText(parent.path_), name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
  // A subfolder that is a link or a junction is refused with ELOOP, so a walk never leaves the
  // tree through it.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ELOOP;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
  path_ = NarrowText(path);
  return 0;
}

bool OpenFolder::List(std::vector<std::string>& names) const {
  if (path_.empty()) return false;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Child(WideText(path_), "*").c_str(), &found);
  // A search that finds nothing counts as an empty listing, not a failure.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view entry = found.cFileName;
    if (entry != L"." && entry != L"..") names.push_back(NarrowText(entry));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

EntryKind OpenFolder::KindOf(const std::string& name) const {
  const DWORD attributes = GetFileAttributesW(Child(WideText(path_), name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kMissing;
  // Reparse points are tested before the directory bit, so a junction to a folder is kOther.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kOther;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::kOther;
  return EntryKind::kFile;
}

void OpenFolder::RemoveTree(const std::string& name) const {
  kestrel::RemoveTree(Child(WideText(path_), name));
}

int OpenFolder::MakeFolder(const std::string& name) const {
  return CreateDirectoryW(Child(WideText(path_), name).c_str(), nullptr) ? 0 : LastErrno();
}

int OpenFolder::WriteNewFile(const std::string& name, std::string_view bytes) const {
  const HANDLE file =
      CreateFileW(Child(WideText(path_), name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // CREATE_NEW fails when any entry already has the name, so nothing existing is overwritten.
  if (file == INVALID_HANDLE_VALUE) return LastErrno();
  DWORD failure = 0;
  while (!bytes.empty()) {
    DWORD written = 0;
    // Written in pieces of at most 1 MiB, since WriteFile takes a DWORD count: a 3 MiB buffer
    // takes three calls.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr)) {
      failure = GetLastError();
      break;
    }
    if (written == 0) {
      failure = ERROR_DISK_FULL;
      break;
    }
    bytes.remove_prefix(written);
  }
  // A failed close is reported only when the writes themselves succeeded.
  if (!CloseHandle(file) && failure == 0) failure = GetLastError();
  return failure == 0 ? 0 : ErrnoForWin32Error(failure);
}

int OpenFolder::RenameNoReplace(const std::string& from, const std::string& to) const {
  const std::wstring folder = WideText(path_);
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  if (MoveFileExW(Child(folder, from).c_str(), Child(folder, to).c_str(), 0)) return 0;
  return LastErrno();
}

int OpenFolder::RenameExchange(const std::string&, const std::string&) const {
  return ENOSYS;  // no exchanging rename on Windows: the caller moves one aside
}

int OpenFolder::Rename(const std::string& from, const std::string& to) const {
  const std::wstring folder = WideText(path_);
  if (MoveFileExW(Child(folder, from).c_str(), Child(folder, to).c_str(),
                  MOVEFILE_REPLACE_EXISTING)) {
    return 0;
  }
  return LastErrno();
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool ProcessHasEnded(long process_id) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process_id));
  // An id that names no process gives ERROR_INVALID_PARAMETER and counts as ended; any other
  // refusal, such as access denied, counts as still running.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  // A zero timeout only polls: a signalled process handle means the process has exited.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

}  // namespace kestrel

#include "platform/directory.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "failure/failure.h"
#include "failure/program_location.h"
#include "platform/windows/folder_paths.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_error.h"

namespace kestrel {
namespace {

// Every open below shares the file as far as it can: a reader elsewhere is
// no reason to fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

NativeHandle FromHandle(HANDLE handle) { return reinterpret_cast<NativeHandle>(handle); }

// The full path of `name` in the folder at `folder` (a full path); a name
// that is a full path itself, or starts at the root or a drive, as it is.
std::wstring PathIn(const std::string& folder, std::string_view name) {
  if (name.starts_with('\\') || name.starts_with('/') || (name.size() >= 2 && name[1] == ':')) {
    return WideText(name);
  }
  std::wstring path = WideText(folder);
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path.push_back(L'\\');
  path += WideText(name);
  return path;
}

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// An open file's identity: the volume's serial number and the file index.
std::optional<FileIdentity> IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace

Directory Directory::StartDirectory() { return Open("."); }

Directory Directory::Open(const std::string& path) {
  const std::wstring full = FullPath(WideText(path));
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == kNoAttributes) FailWithLastError(location::kEnterWorkDirectory);
  if (!IsFolder(attributes)) Fail(error::kPathNotFound, location::kEnterWorkDirectory);
  Directory directory(kNoHandle);
  directory.path_ = NarrowText(full);
  return directory;
}

// Names on Windows are matched without regard to case by the file system
// itself: every name is already the one to use.
std::string Directory::Resolve(std::string_view name) const { return std::string(name); }

void Directory::NoteCreated(const std::string&) const {}

void Directory::NoteRemoved(const std::string&) const {}

NativeHandle Directory::OpenForReading(std::string_view name, int role) const {
  if (name.empty()) Fail(error::kBadFileName, role + location::kOpen);
  // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: it fails
  // with access denied, 75, as on other systems.
  const HANDLE file = CreateFileW(PathIn(path_, name).c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(role + location::kOpen);
  return FromHandle(file);
}

ByteFile Directory::CreateByteFile(std::string_view name, int role) const {
  if (name.empty()) Fail(error::kBadFileName, role + location::kOpen);
  // Opened without following a reparse point, and without emptying anything
  // yet: a name that is a symbolic link or a junction is refused with 75 and
  // nothing is written through it. Only an ordinary file is then emptied.
  const HANDLE file = CreateFileW(PathIn(path_, name).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(role + location::kOpen);
  FILE_ATTRIBUTE_TAG_INFO information;
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &information, sizeof information)) {
    const DWORD failure = GetLastError();
    CloseHandle(file);
    Fail(ErrorCodeForWin32Error(failure), role + location::kOpen);
  }
  if (IsLink(information.FileAttributes) || IsFolder(information.FileAttributes)) {
    CloseHandle(file);
    Fail(error::kAccessDenied, role + location::kOpen);
  }
  if (!SetEndOfFile(file)) {
    const DWORD failure = GetLastError();
    CloseHandle(file);
    Fail(ErrorCodeForWin32Error(failure), role + location::kOpen);
  }
  return ByteFile(FromHandle(file), role);
}

std::optional<FileIdentity> Directory::IdentityOf(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  // Through links, as the file a reader of the name would get.
  const HANDLE file = CreateFileW(PathIn(path_, name).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity = IdentityOfHandle(file);
  CloseHandle(file);
  return identity;
}

FolderLock Directory::LockForRun(int location) const {
  // The folder itself opened with the right to add files, shared for reading
  // only: a second run's open asks for that right too and is refused with a
  // sharing violation (75), while the folder's other users (its listing, a
  // process started in it, whose current folder it is) still open it.
  const HANDLE folder = CreateFileW(WideText(path_).c_str(), FILE_ADD_FILE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) FailWithLastError(location);
  return FolderLock(FromHandle(folder));
}

TextFile Directory::OpenTextOutput(std::string_view name, int role) const {
  return TextFile(CreateByteFile(name, role));
}

void Directory::RemoveTree(std::string_view name) const {
  if (name.empty()) return;
  kestrel::RemoveTree(PathIn(path_, name));
}

void Directory::MakeDirectory(std::string_view name, int location) {
  if (!CreateDirectoryW(PathIn(path_, name).c_str(), nullptr)) FailWithLastError(location);
  made_ = std::string(name);
}

void Directory::Enter(std::string_view name, int location) {
  const std::wstring path = FullPath(PathIn(path_, name));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == kNoAttributes) FailWithLastError(location);
  // Not through a link, as on other systems.
  if (IsLink(attributes)) Fail(error::kAccessDenied, location);
  if (!IsFolder(attributes)) Fail(error::kPathNotFound, location);
  path_ = NarrowText(path);
  made_.clear();
}

void Directory::Leave(int location) {
  const std::wstring path = FullPath(PathIn(path_, ".."));
  if (GetFileAttributesW(path.c_str()) == kNoAttributes) FailWithLastError(location);
  path_ = NarrowText(path);
}

}  // namespace kestrel

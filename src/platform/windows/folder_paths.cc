/*
 * Win32 path helpers: FullPath asks GetFullPathNameW twice, first for the buffer size and then for
 * the text, and RemoveTree deletes depth-first, clearing the read-only attribute before each
 * removal and never descending into a reparse point.
 */
#include "platform/windows/folder_paths.h"

#include <windows.h>

#include <string_view>
#include <vector>

namespace kestrel {

std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  // The size first returned counts the terminating null, while the second call returns the length
  // without it, so the resize drops the null.
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A read-only entry could not be removed.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    std::vector<std::wstring> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring_view entry = found.cFileName;
        if (entry != L"." && entry != L"..") entries.emplace_back(entry);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    // All names are collected and the search handle closed before any entry is removed.
    for (const std::wstring& entry : entries) RemoveTree(path + L"\\" + entry);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace kestrel

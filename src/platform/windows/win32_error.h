// Win32 errors (GetLastError) as the program's error codes, with the same
// meaning the errno values have on POSIX systems: a missing file 53, a
// missing folder on the way 76, access denied and sharing violations 75, a
// full disk 61...
#ifndef KESTREL_PLATFORM_WINDOWS_WIN32_ERROR_H_
#define KESTREL_PLATFORM_WINDOWS_WIN32_ERROR_H_

namespace kestrel {

int ErrorCodeForWin32Error(unsigned long win32_error);

// The errno value that stands for the Win32 error, for messages in the
// system's words: ENOENT for a missing file, EACCES for a refusal...
int ErrnoForWin32Error(unsigned long win32_error);

// Fails with the code of GetLastError().
[[noreturn]] void FailWithLastError(int location);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_WINDOWS_WIN32_ERROR_H_

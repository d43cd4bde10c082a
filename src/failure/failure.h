// src/failure: what a failed operation tells, as the interactive program
// reports it: its own error codes, the code of each system error, and the
// pgm-ctr numbers that name the operation; the platform throws them.
//
// A failed operation, with the error code shown to the user. It unwinds to
// the face that started the work, closing every stream on the way.
#ifndef KESTREL_FAILURE_FAILURE_H_
#define KESTREL_FAILURE_FAILURE_H_

#include <exception>

namespace kestrel {

// A failed operation: `code` is the error code shown to the user, `location`
// the pgm-ctr number that identifies the operation that failed.
class Failure : public std::exception {
 public:
  Failure(int code, int location) : code_(code), location_(location) {}
  int code() const { return code_; }
  int location() const { return location_; }
  const char* what() const noexcept override { return "kestrel failure"; }

 private:
  int code_;
  int location_;
};

[[noreturn]] void Fail(int code, int location);

// Error codes that the program can meet.
namespace error {
inline constexpr int kInvalidValue = 5;  // byte from empty text, bad colours...
inline constexpr int kOverflow = 6;      // arithmetic overflow, bad scratch address
inline constexpr int kOutOfMemory = 7;
inline constexpr int kFileSystem = 51;  // any file-system failure not listed
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadStreamMode = 54;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kWriteProtected = 70;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kAccessDenied = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error

// The error code for an operating system error number (errno).
int ErrorCodeForErrno(int err);

// Fails with the code of the operating system error `err`.
[[noreturn]] void FailWithErrno(int err, int location);

}  // namespace kestrel

#endif  // KESTREL_FAILURE_FAILURE_H_

#include "cli/plain_words.h"

#include <cctype>
#include <string_view>
#include <system_error>

#include "platform/program_location.h"

namespace kestrel {
namespace {

std::string_view CodeWords(int code) {
  switch (code) {
    case error::kInvalidValue:
      return "invalid value";
    case error::kOverflow:
      return "overflow";
    case error::kOutOfMemory:
      return "out of memory";
    case error::kFileNotFound:
      return "file not found";
    case error::kDiskFull:
      return "disk full";
    case error::kBadFileName:
      return "bad file name";
    case error::kTooManyFiles:
      return "too many files open";
    case error::kWriteProtected:
      return "write-protected";
    case error::kAccessDenied:
      return "access denied";
    case error::kPathNotFound:
      return "path not found";
    default:
      return "file system error";
  }
}

// What the program was doing, from the pgm-ctr number.
std::string_view LocationWords(int location) {
  switch (location) {
    case location::kHeaderField:
      return "a header field lies past the image's end";
    default:
      break;
  }
  switch (location / 100 * 100) {
    case location::kCartridgeImage:
      return "reading the image failed";
    case location::kCatalogue:
      return "writing the catalogue failed";
    case location::kExtractedFile:
      return "writing an extracted file failed";
    case location::kCombinedTape:
    case location::kFileTape:
      return "writing a tape image failed";
    default:
      return "the conversion failed";
  }
}

}  // namespace

std::string ErrnoWords(int err) {
  std::string words = std::error_code(err, std::generic_category()).message();
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

std::string FailureWords(const Failure& failure) {
  return std::string(LocationWords(failure.location())) + ": " +
         std::string(CodeWords(failure.code())) + " (error " + std::to_string(failure.code()) +
         " at pgm-ctr " + std::to_string(failure.location()) + ")";
}

}  // namespace kestrel

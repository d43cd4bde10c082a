/*
 * Makes file and folder names from Spectrum names and image paths. SafeFileName is the base: it
 * trims trailing blanks and replaces unsafe bytes. StandaloneFileName also guards against hidden
 * names and Windows device names. NumberedFileName puts a zero-padded number in front, and
 * FolderNameFor strips an image extension from the last part of the path.
 */
#include "cli/safe_file_name.h"

#include <strings.h>

#include "cli/path_name.h"
#include "words/trimmed_name.h"

namespace kestrel {
namespace {

// Bytes outside printable ASCII are unsafe, and so are the separators and the characters Windows
// forbids in names.
bool Unsafe(unsigned char byte) {
  if (byte < 0x20 || byte > 0x7E) return true;
  switch (byte) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

// The extensions of an image and of a raw image, both the same length.
constexpr std::string_view kImageExtension = ".mdr";
// FolderNameFor cuts the same number of bytes for either extension, which this assertion keeps
// true.
constexpr std::string_view kRawImageExtension = ".rmd";
static_assert(kImageExtension.size() == kRawImageExtension.size());

}  // namespace

std::string SafeFileName(std::string_view spectrum_name) {
  std::string name(TrimmedName(spectrum_name));
  for (char& byte : name) {
    if (Unsafe(static_cast<unsigned char>(byte))) byte = '_';
  }
  return name;
}

std::string StandaloneFileName(std::string_view spectrum_name) {
  std::string name = SafeFileName(spectrum_name);
  // Windows takes the device's name up to the first dot, blanks before it
  // aside.
  std::string device = name.substr(0, name.find('.'));
  // For a device part that is empty or all blanks, find_last_not_of gives npos, and npos + 1 wraps
  // to 0, so the whole string is erased.
  device.erase(device.find_last_not_of(' ') + 1);
  for (char& byte : device) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  // "com1" and "LPT9" match after upper-casing; "COM10" has five bytes and does not.
  const bool numbered = device.size() == 4 &&
                        (device.starts_with("COM") || device.starts_with("LPT")) &&
                        device[3] >= '0' && device[3] <= '9';
  if (name.empty() || name.front() == '.' || numbered || device == "CON" || device == "PRN" ||
      device == "AUX" || device == "NUL") {
    name.insert(0, "_");
  }
  return name;
}

int NumberWidth(int file_count) {
  int width = 1;
  // Counts decimal digits: 9 gives 1, 10 gives 2, 100 gives 3; zero or a negative count gives 1.
  for (int rest = file_count; rest >= 10; rest /= 10) ++width;
  return width;
}

std::string NumberedFileName(int file_index, int width, std::string_view spectrum_name,
                             std::string_view extension) {
  std::string number = std::to_string(file_index);
  // No padding when the number already has width digits or more: index 123 with width 2 stays
  // "123".
  if (static_cast<int>(number.size()) < width) {
    number.insert(0, static_cast<size_t>(width) - number.size(), '0');
  }
  return number + " " + SafeFileName(spectrum_name) + std::string(extension);
}

std::string FolderNameFor(std::string_view image_path) {
  // Trailing separators name the same entry.
  while (image_path.size() > 1 && IsPathSeparator(image_path.back())) image_path.remove_suffix(1);
  std::string name(LastPathPart(image_path));
  if (name.size() >= kImageExtension.size()) {
    const char* extension = name.c_str() + name.size() - kImageExtension.size();
    // strcasecmp reads to the end of name's buffer, so only the final four bytes are compared, in
    // any letter case.
    if (::strcasecmp(extension, kImageExtension.data()) == 0 ||
        ::strcasecmp(extension, kRawImageExtension.data()) == 0) {
      name.resize(name.size() - kImageExtension.size());
    }
  }
  if (name.empty()) return "_";
  if (name == "." || name == "..") return std::string(name.size(), '_');
  return name;
}

}  // namespace kestrel

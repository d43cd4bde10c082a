// The one text form of a number, used for everything printed and for the
// names of the extracted files and tape images, and its inverse.
#ifndef KESTREL_PLATFORM_NUMBER_TEXT_H_
#define KESTREL_PLATFORM_NUMBER_TEXT_H_

#include <string>
#include <string_view>

namespace kestrel {

// A blank or "-", then the digits: NumberText(7) is " 7", NumberText(-0.25)
// is "-.25", NumberText(1e20) is " 1E+020". A value that is not finite fails
// with code 6.
std::string NumberText(double value);

// Reads a number from the start of the text (after blanks); stops at the
// first byte that does not fit, and gives 0 when there are no digits.
double ParseNumber(std::string_view text);

// The number at the start of `text` (after blanks) and how many bytes its
// form takes, blanks included.
struct ScannedNumber {
  double value;
  size_t length;
};
ScannedNumber ScanNumber(std::string_view text);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_NUMBER_TEXT_H_

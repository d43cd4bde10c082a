// The one text form of a number, used for everything printed and for the
// names of the extracted files and tape images.
#ifndef KESTREL_PRINT_NUMBER_TEXT_H_
#define KESTREL_PRINT_NUMBER_TEXT_H_

#include <cstdint>
#include <string>

namespace kestrel {

// A blank or "-", then the digits: NumberText(7) is " 7", NumberText(-1)
// is "-1". Everything the program numbers is a whole number.
std::string NumberText(int64_t value);

}  // namespace kestrel

#endif  // KESTREL_PRINT_NUMBER_TEXT_H_

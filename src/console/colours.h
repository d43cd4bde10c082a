// The screen colours the program uses, by their numbers in the PC palette.
#ifndef KESTREL_CONSOLE_COLOURS_H_
#define KESTREL_CONSOLE_COLOURS_H_

namespace kestrel::colour {

inline constexpr int kBlack = 0;
inline constexpr int kLightGrey = 7;    // the failure stop's line
inline constexpr int kLightGreen = 10;  // everything else

}  // namespace kestrel::colour

#endif  // KESTREL_CONSOLE_COLOURS_H_

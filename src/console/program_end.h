// The user's way out at any moment: Ctrl+Break, or the end of the keyboard
// input. It unwinds from wherever the program waits or prints to the entry
// point, closing every stream on the way; nothing is shown.
#ifndef KESTREL_CONSOLE_PROGRAM_END_H_
#define KESTREL_CONSOLE_PROGRAM_END_H_

#include <exception>

namespace kestrel {

class ProgramEnd : public std::exception {
 public:
  const char* what() const noexcept override { return "kestrel end"; }
};

[[noreturn]] inline void EndProgram() { throw ProgramEnd(); }

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_PROGRAM_END_H_

// "kestrel convert": each cartridge into a folder of its own.
#ifndef KESTREL_CLI_CONVERT_COMMAND_H_
#define KESTREL_CLI_CONVERT_COMMAND_H_

#include <string>

#include "cli/command_options.h"

namespace kestrel {

struct ConvertOptions : BatchOptions {
  bool strip_syntax = false;        // as the interactive choice 3, not 2
  std::string output_folder = ".";  // where each cartridge's folder is made
};

// Returns the exit status: 0 when every cartridge converted soundly.
int RunConvert(const ConvertOptions& options);

}  // namespace kestrel

#endif  // KESTREL_CLI_CONVERT_COMMAND_H_

// "kestrel check": each cartridge's integrity report on standard output.
#ifndef KESTREL_CLI_CHECK_COMMAND_H_
#define KESTREL_CLI_CHECK_COMMAND_H_

#include "cli/command_options.h"

namespace kestrel {

struct CheckOptions : BatchOptions {
  bool json = false;  // one JSON document rather than the text report
};

// Returns the exit status: 0 when every cartridge was read and none has a
// damaged sector or an incomplete file.
int RunCheck(const CheckOptions& options);

}  // namespace kestrel

#endif  // KESTREL_CLI_CHECK_COMMAND_H_

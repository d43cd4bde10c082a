// "kestrel catalog": each cartridge's catalogue on standard output.
#ifndef KESTREL_CLI_CATALOG_COMMAND_H_
#define KESTREL_CLI_CATALOG_COMMAND_H_

#include "cli/command_options.h"

namespace kestrel {

// Returns the exit status: 0 when every cartridge was catalogued.
int RunCatalogue(const BatchOptions& options);

}  // namespace kestrel

#endif  // KESTREL_CLI_CATALOG_COMMAND_H_

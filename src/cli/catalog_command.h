// "kestrel catalog": each cartridge's catalogue on standard output.
#ifndef KESTREL_CLI_CATALOG_COMMAND_H_
#define KESTREL_CLI_CATALOG_COMMAND_H_

#include "cli/subcommand.h"

namespace kestrel {

// Adds "catalog" and its options to `app`. It exits with 0 when every
// cartridge was catalogued.
Subcommand AddCatalogCommand(CLI::App& app);

}  // namespace kestrel

#endif  // KESTREL_CLI_CATALOG_COMMAND_H_

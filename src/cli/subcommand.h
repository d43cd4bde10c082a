// A subcommand as it registers itself with the command line: each command's
// file adds its words and options to the parser and says how it runs, so
// that the command line only asks each to register and runs the one chosen.
#ifndef KESTREL_CLI_SUBCOMMAND_H_
#define KESTREL_CLI_SUBCOMMAND_H_

#include <functional>

namespace CLI {
class App;
}  // namespace CLI

namespace kestrel {

struct Subcommand {
  CLI::App* parser;          // parsed() once it is the command given
  std::function<int()> run;  // runs it with the options parsed; the exit status
};

}  // namespace kestrel

#endif  // KESTREL_CLI_SUBCOMMAND_H_

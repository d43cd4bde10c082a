// src/cli: the command-line face: the subcommands (convert, catalog, check,
// pack) over many cartridges at once, their reports and messages, output
// folders written whole, and the parsing of arguments with CLI11.
//
// The command-line face: subcommands over many cartridges at once.
#ifndef KESTREL_CLI_COMMAND_LINE_H_
#define KESTREL_CLI_COMMAND_LINE_H_

namespace kestrel {

// Runs the command line given to the program; returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace kestrel

#endif  // KESTREL_CLI_COMMAND_LINE_H_

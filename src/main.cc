// The entry point. Started without arguments, KESTREL is the interactive
// program; with arguments, the command-line face for whole collections.
#include "cli/command_line.h"
#include "console/interactive_program.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  kestrel::PrepareStandardStreams();
  if (argc <= 1) return kestrel::RunInteractiveProgram();
  return kestrel::RunCommandLine(argc, argv);
}

/*
 * Runs the mdr_checksums reader through the shell inside a scratch folder and parses its
 * per-sector checksum verdicts.
 */
#include "support/libspectrum_reader.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kestrel::testing {

std::string MdrChecksumsPath() {
  const std::filesystem::path reader =
      std::filesystem::path(KESTREL_BINARY).parent_path() / "mdr_checksums";
  return std::filesystem::exists(reader) ? reader.string() : std::string();
}

ReaderRun RunMdrChecksums(const TempDir& dir, const std::vector<std::string>& arguments) {
  // Each argument is wrapped in single quotes, and both output streams go to reader.out in `dir`,
  // which is read back after the shell returns.
  std::string command = "cd '" + dir.path() + "' && '" + MdrChecksumsPath() + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " > reader.out 2>&1";
  const int status = std::system(command.c_str());
  // A run that did not exit normally gives status -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.Read("reader.out")};
}

std::vector<int> LibspectrumVerdicts(const TempDir& dir, const std::string& image) {
  const ReaderRun run = RunMdrChecksums(dir, {"--each", image});
  // Only statuses 2 and -1 give no verdicts; other statuses still have their output parsed.
  if (run.exit_status == 2 || run.exit_status < 0) return {};
  std::vector<int> verdicts;
  std::istringstream lines(run.output);
  std::string line;
  const std::string lead = "sector ";
  const std::string gives = ": checksum check gives ";
  while (std::getline(lines, line)) {
    const size_t at = line.find(gives);
    if (!line.starts_with(lead) || at == std::string::npos) continue;
    // Sector numbers must run 0, 1, 2 and so on in order; a gap or a repeat returns an empty list.
    if (std::stoi(line.substr(lead.size(), at - lead.size())) !=
        static_cast<int>(verdicts.size())) {
      return {};
    }
    verdicts.push_back(std::stoi(line.substr(at + gives.size())));
  }
  return verdicts;
}

}  // namespace kestrel::testing

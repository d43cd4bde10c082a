// A cartridge's output folder, written whole or not at all: its files go into
// a hidden temporary folder beside it (".kestrel-tmp-PID-N"), which is then
// renamed into place in one step, exchanged with an earlier folder of the
// name when there is one. A failure removes the temporary folder; a process
// killed outright may leave one, which the next conversion into the same
// folder removes once its process is gone.
#ifndef KESTREL_CLI_OUTPUT_FOLDER_H_
#define KESTREL_CLI_OUTPUT_FOLDER_H_

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "cli/problem.h"
#include "platform/open_folder.h"

namespace kestrel {

struct FolderFile {
  std::string name;
  std::string_view bytes;
};

// The folder in which the output folders are made, opened once for the run.
class OutputParent {
 public:
  // Opens `path`, making it (and any folders above it) when missing. On
  // failure problem() tells why.
  explicit OutputParent(std::string path);
  ~OutputParent();
  OutputParent(const OutputParent&) = delete;
  OutputParent& operator=(const OutputParent&) = delete;

  const Problem& problem() const { return problem_; }
  // How a folder in it is named in messages: "out/games" (from "out" or
  // "out/"; "C:games" from "C:" on Windows), or "games" for the current
  // folder.
  std::string Shown(std::string_view name) const;

  // Removes temporary folders left by conversions whose process has ended.
  void RemoveStaleTemporaries() const;

  // Writes `files` as the folder `name`, through the temporary folder
  // numbered `serial`. Before the folder is put in place, a set `stop` (a
  // signal's number) abandons it. Gives no problem when the folder is in
  // place. A folder of the name is replaced only when it holds nothing but
  // what a conversion writes there: "catalog.txt", "tape.tap", "tape.tzx"
  // and "NN name" files ending ".bin", ".tap", ".tzx" or ".png".
  Problem WriteWhole(const std::string& name, const std::vector<FolderFile>& files, int serial,
                     const std::atomic<int>& stop) const;

 private:
  std::string path_;
  OpenFolder folder_;
  Problem problem_;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_OUTPUT_FOLDER_H_

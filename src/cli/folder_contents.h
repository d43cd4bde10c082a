// What goes into a cartridge's folder, made from what its scan wrote: the
// files the interactive choice 2 (or 3) writes for it under names that tell
// each file's number and Spectrum name, and what the options add.
#ifndef KESTREL_CLI_FOLDER_CONTENTS_H_
#define KESTREL_CLI_FOLDER_CONTENTS_H_

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "cli/memory_outputs.h"
#include "cli/output_folder.h"
#include "cli/problem.h"

namespace kestrel {

// What the options add to every folder.
struct FolderExtras {
  bool view = false;    // "NN name.png" for each screen
  bool border = false;  // screens drawn with a border
  bool tzx = false;     // "tape.tzx" and "NN name.tzx" for each file with a tape
};

// The cartridge the folder is made for.
struct FolderSource {
  std::string_view image_name;      // the image's file name: "games.mdr"
  std::string_view cartridge_name;  // the 10 bytes of its first sector's name
};

class FolderContents {
 public:
  // Always "catalog.txt", "tape.tap", and for each file "NN name.bin" and,
  // when it has a tape, "NN name.tap"; with the extras: "tape.tzx" (every
  // file with a tape) and "NN name.tzx" beside each "NN name.tap", and
  // "NN name.png" for each screen. `outputs` outlives the contents.
  FolderContents(const MemoryOutputs& outputs, const FolderExtras& extras,
                 const FolderSource& source);
  FolderContents(const FolderContents&) = delete;
  FolderContents& operator=(const FolderContents&) = delete;

  // What kept a file from being made (a picture the encoder could not write).
  const Problem& problem() const { return problem_; }
  const std::vector<FolderFile>& files() const { return files_; }
  // How many screens were drawn and programs listed.
  int screens() const { return screens_; }
  int programs() const { return programs_; }

 private:
  // Keeps `bytes` for as long as the contents live, and adds them as `name`.
  void AddMade(std::string name, std::string bytes);

  std::deque<std::string> made_;  // the bytes made here; a deque keeps them in place
  std::vector<FolderFile> files_;
  Problem problem_;
  int screens_ = 0;
  int programs_ = 0;
};

}  // namespace kestrel

#endif  // KESTREL_CLI_FOLDER_CONTENTS_H_

/*
 * Reads tapes for pack and add. ReadTape reads one path through ReadPathFile under a size cap and
 * turns whatever went wrong into a Problem. ReadTapes stops at the first tape that fails, or that
 * is the same file as the cartridge image, and tells it on standard error with the path named.
 */
#include "cli/tape_files.h"

#include <cstdio>
#include <string_view>

#include "cli/plain_words.h"
#include "cli/problem.h"

namespace kestrel {
namespace {

// No tape of files a cartridge could hold comes near this size.
constexpr int64_t kMaxTapeLength = 16 * 1024 * 1024;
constexpr char kTooLongWords[] = "over 16 MiB, far more than a cartridge holds";

void Tell(std::string_view name, std::string_view words) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(words.size()), words.data());
}

struct TapeRead {
  std::string bytes;
  Problem problem;  // what kept it from being read
  FileIdentity identity;
};

// Reads the tape at `path` whole: an ordinary file of at most kMaxTapeLength
// bytes.
TapeRead ReadTape(const std::string& path) {
  TapeRead tape;
  // For a stated length over the cap the callback gives -1. Otherwise it allows one byte more than
  // the cap, so a file that grew past 16 MiB while being read is caught below by the size of its
  // bytes.
  PathFile file = ReadPathFile(path, [](int64_t length) {
    return length > kMaxTapeLength ? int64_t{-1} : kMaxTapeLength + 1;
  });
  // The order of the checks sets which reason is told: first an error met before the kind was
  // known, then the kind, then the stated length, then an error while reading, and last the size
  // actually read.
  if (file.err != 0 && file.kind == PathFile::Kind::kOther) {
    tape.problem = Problem(ErrnoWords(file.err));
  } else if (file.kind == PathFile::Kind::kFolder) {
    tape.problem = Problem("is a folder, not a tape");
  } else if (file.kind != PathFile::Kind::kOrdinary) {
    tape.problem = Problem("not an ordinary file");
  } else if (file.length > kMaxTapeLength) {
    tape.problem = Problem(kTooLongWords);
  } else if (file.err != 0) {
    tape.problem = Problem(ErrnoWords(file.err));
  } else if (static_cast<int64_t>(file.bytes.size()) > kMaxTapeLength) {
    tape.problem = Problem(kTooLongWords);
  } else {
    tape.identity = file.identity;
    tape.bytes = std::move(file.bytes);
  }
  return tape;
}

}  // namespace

std::optional<std::vector<PackTape>> ReadTapes(const std::vector<std::string>& paths,
                                               const std::string& image,
                                               const PathEntry& image_entry) {
  std::vector<PackTape> tapes;
  for (const std::string& path : paths) {
    TapeRead tape = ReadTape(path);
    if (tape.problem) {
      Tell(path, tape.problem.words());
      return std::nullopt;
    }
    // File identity is compared, not the path, so the image is caught even when it is reached by
    // another name; this happens only when something already exists at the image path.
    if (image_entry.target_exists && tape.identity == image_entry.target) {
      Tell(image, "is " + path + ", one of the tapes being packed");
      return std::nullopt;
    }
    tapes.push_back({path, std::move(tape.bytes)});
  }
  return tapes;
}

}  // namespace kestrel

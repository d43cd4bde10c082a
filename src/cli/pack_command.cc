#include "cli/pack_command.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/pack_cartridge.h"
#include "cli/path_name.h"
#include "cli/plain_words.h"
#include "cli/problem.h"
#include "platform/path_file.h"
#include "words/plural.h"

namespace kestrel {
namespace {

struct PackOptions {
  std::vector<std::string> tapes;    // the tape images, in the order given
  std::string output;                // the cartridge image; empty: DefaultCartridgePath
  std::optional<std::string> label;  // the cartridge's name; none: DefaultLabel
  bool force = false;                // an existing output is replaced
};

// No tape of files a cartridge could hold comes near this size.
constexpr int64_t kMaxTapeLength = 16 * 1024 * 1024;
constexpr char kTooLongWords[] = "over 16 MiB, far more than a cartridge holds";

void Tell(std::string_view name, std::string_view words) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(words.size()), words.data());
}

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    if (std::tolower(static_cast<uint8_t>(tail[i])) != ending[i]) return false;
  }
  return true;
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
  PathFile file = ReadPathFile(path, [](int64_t length) {
    return length > kMaxTapeLength ? int64_t{-1} : kMaxTapeLength + 1;
  });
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

// Writes the image through a hidden file beside `path`, renamed into place.
Problem WriteImage(const std::string& path, std::string_view image, bool replace) {
  const int err = WriteFileInPlace(path, image, replace);
  if (err == 0) return Problem::None();
  if (err == EEXIST) return Problem("already exists (--force replaces it)");
  return Problem("cannot be written: " + ErrnoWords(err));
}

// Reads every tape whole, in the order given. Tells what keeps one from
// being packed, and gives none then: a tape that cannot be read, or one that
// is the image to be written.
std::optional<std::vector<PackTape>> ReadTapes(const std::vector<std::string>& paths,
                                               const std::string& output,
                                               const PathEntry& existing) {
  std::vector<PackTape> tapes;
  for (const std::string& path : paths) {
    TapeRead tape = ReadTape(path);
    if (tape.problem) {
      Tell(path, tape.problem.words());
      return std::nullopt;
    }
    if (existing.target_exists && tape.identity == existing.target) {
      Tell(output, "is " + path + ", one of the tapes being packed");
      return std::nullopt;
    }
    tapes.push_back({path, std::move(tape.bytes)});
  }
  return tapes;
}

// Packs the tapes; returns the exit status.
int RunPack(const PackOptions& options) {
  const std::string output =
      options.output.empty() ? DefaultCartridgePath(options.tapes.front()) : options.output;
  const std::string label = options.label ? *options.label : DefaultLabel(output);

  // The output is looked at first, so that nothing is read for a pack that
  // cannot be written.
  const PathEntry existing = LookAtPath(output);
  if (existing.target_exists && existing.target_is_folder) {
    Tell(output, "is a folder");
    return 1;
  }
  if (existing.exists && !options.force) {
    Tell(output, "already exists (--force replaces it)");
    return 1;
  }
  const std::optional<std::vector<PackTape>> tapes = ReadTapes(options.tapes, output, existing);
  if (!tapes) return 1;

  const PackResult packed = PackTapes(*tapes, label);
  if (!packed.ok()) {
    std::fprintf(stderr, "%s\n", packed.problem.c_str());
    return 1;
  }
  if (const Problem problem = WriteImage(output, packed.image, options.force)) {
    Tell(output, problem.words());
    return 1;
  }
  std::printf("%s: %s in %d of %d sectors\n", output.c_str(),
              Plural(packed.file_count, "file", "files").c_str(), packed.sector_count,
              static_cast<int>(kSectorCount));
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// A check of an option's value, told to CLI11 as it takes one: "" for a
// value that passes.
CLI::Validator ValueCheck(Problem (*check)(const std::string&), std::string name) {
  return CLI::Validator(
      [check](const std::string& value) {
        const Problem problem = check(value);
        return problem ? problem.words() : std::string();
      },
      "", std::move(name));
}

Problem NamedImage(const std::string& path) {
  return path.empty() ? Problem("the image needs a name") : Problem::None();
}

Problem LabelThatFits(const std::string& label) {
  if (label.size() <= static_cast<size_t>(sector::kNameLength)) return Problem::None();
  return Problem("a cartridge's name has at most 10 characters, \"" + label + "\" has " +
                 std::to_string(label.size()));
}

}  // namespace

std::string DefaultCartridgePath(std::string_view first_tape) {
  std::string_view stem = LastPathPart(first_tape);
  if (EndsWithNoCase(stem, ".tap")) stem.remove_suffix(4);
  if (stem.empty() || stem == "." || stem == "..") stem = "cartridge";
  return std::string(stem) + ".mdr";
}

std::string DefaultLabel(std::string_view image_path) {
  std::string_view label = LastPathPart(image_path);
  if (EndsWithNoCase(label, ".mdr")) label.remove_suffix(4);
  return std::string(label.substr(0, sector::kNameLength));
}

Subcommand AddPackCommand(CLI::App& app) {
  const auto options = std::make_shared<PackOptions>();
  CLI::App* command = app.add_subcommand(
      "pack", "Pack the files of tape images (.tap) onto a new cartridge image, in tape order");
  command
      ->add_option("-o,--output", options->output,
                   "The cartridge image to write (default: the first tape's name with .mdr, "
                   "in the current folder)")
      ->type_name("CART.mdr")
      ->check(ValueCheck(NamedImage, "non-empty"));
  command
      ->add_option("--label", options->label,
                   "The cartridge's name, at most 10 characters (default: the image's name "
                   "without .mdr, cut to 10)")
      ->type_name("NAME")
      ->check(ValueCheck(LabelThatFits, "at most 10 characters"));
  command->add_flag("--force", options->force,
                    "Replace an existing image (written aside, then renamed into place)");
  command->footer(
      "Each header block with the data block after it becomes one file, named by the header. "
      "Exit status: 0 when the image was written, 1 when a tape was refused or the image "
      "could not be written (nothing is written then), 2 for a usage error.");
  command->add_option("TAPE.tap", options->tapes, "Tape images, in the order to pack their files")
      ->required()
      ->type_name("");
  return {command, [options] { return RunPack(*options); }};
}

}  // namespace kestrel

/*
 * Shared steps for commands that change an existing image or write a new one. EditImage reads
 * through WorkOnCartridgeImage, refuses a write-protected image or a raw one with lost blocks
 * unless forced, and applies the caller's edit. It then writes the backup first and the changed
 * image second, both through Written, which writes aside and renames into place.
 * NewImageMayBeWritten and WriteNewImage serve format and merge, which make a new file rather than
 * change one.
 */
#include "cli/image_edit.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cartridge/raw_image.h"
#include "cli/image_file.h"
#include "cli/plain_words.h"
#include "cli/problem.h"
#include "platform/path_file.h"
#include "words/plural.h"

namespace kestrel {
namespace {

// Shared by the check made before writing and the EEXIST from the write itself, so both refusals
// read alike.
constexpr char kExistsWords[] = "already exists (--force replaces it)";

void Tell(std::string_view name, std::string_view words) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(words.size()), words.data());
}

// Turns WriteFileInPlace's errno-style result into a Problem: 0 gives none, EEXIST the exists
// words, and anything else is worded through ErrnoWords.
Problem Written(const std::string& path, std::string_view bytes, bool replace) {
  const int err = WriteFileInPlace(path, bytes, replace, AsideName::kFixed);
  if (err == 0) return Problem::None();
  if (err == EEXIST) return Problem(kExistsWords);
  return Problem("cannot be written: " + ErrnoWords(err));
}

}  // namespace

void DescribeImageEdit(CLI::App& command, ImageEditOptions& options,
                       const std::string& what_changes) {
  command.add_flag("--backup", options.backup, "Keep the old image as CART.mdr.bak");
  command.add_flag("--force", options.force,
                   "Change a write-protected image, or a raw one with lost blocks");
  command.footer(what_changes +
                 " Exit status: 0 when the image was written, 1 when the change was refused or "
                 "failed (the image is unchanged then), 2 for a usage error.");
  // Added before any command adds its own positional, so CART.mdr is always the first word;
  // label's LABEL comes after it.
  command.add_option("CART.mdr", options.image, "The cartridge image")->required()->type_name("");
}

int EditImage(const ImageEditOptions& options,
              const std::function<CartridgeEdit(std::string_view)>& edit, std::string_view done) {
  std::string old_image;
  std::optional<CartridgeEdit> changed;
  ImageOrigin origin;
  // The callback runs after the image has been read, so `origin` already holds the raw header,
  // lost-block count and notices when it is consulted.
  const Problem problem = WorkOnCartridgeImage(
      options.image,
      [&](const CartridgeImage& image) -> Problem {
        const std::string_view bytes = image.BytesAt(0, image.length());
        // The last byte is the write-protect byte; any non-zero value, such as 255, refuses the
        // edit unless --force is given.
        const uint8_t write_protect = static_cast<uint8_t>(bytes.back());
        if (write_protect != 0 && !options.force) {
          return Problem("write-protected (its last byte is " + std::to_string(write_protect) +
                         "); --force changes it all the same");
        }
        if (origin.lost_blocks != 0 && !options.force) {
          return Problem("a raw image with " +
                         Plural(origin.lost_blocks, "lost block", "lost blocks") +
                         ", which writing it back would drop; --force changes it all the same");
        }
        // When the edit refuses, its own words are returned and nothing is written.
        changed = edit(bytes);
        if (!changed->ok()) return Problem(changed->problem);
        // The backup is the file as it was: for a raw image, its original raw bytes rather than
        // the sectors read from it.
        old_image = origin.raw ? std::move(origin.raw_bytes) : std::string(bytes);
        // A raw image is written back as a raw image, its header kept.
        if (origin.raw) changed->image = WriteRawImage(changed->image, origin.header);
        return Problem::None();
      },
      &origin);
  // Notices from reading are told even when the edit is then refused.
  for (const std::string& notice : origin.notices) Tell(options.image, notice);
  if (problem) {
    Tell(options.image, problem.words());
    return 1;
  }
  // The backup is written before the image, replacing any older .bak, so a failed backup leaves
  // the image untouched.
  if (options.backup) {
    const std::string backup = options.image + ".bak";
    if (const Problem failed = Written(backup, old_image, true)) {
      Tell(backup, failed.words());
      return 1;
    }
  }
  if (const Problem failed = Written(options.image, changed->image, true)) {
    Tell(options.image, failed.words());
    return 1;
  }
  // Prints, for example, "games.mdr: label set, 3 sectors written", the count taken from the
  // sectors the edit changed.
  std::printf("%s: %.*s, %s written\n", options.image.c_str(), static_cast<int>(done.size()),
              done.data(),
              Plural(static_cast<int>(changed->sectors.size()), "sector", "sectors").c_str());
  for (const std::string& note : changed->notes) std::printf("  %s\n", note.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

bool NewImageMayBeWritten(const std::string& path, const PathEntry& entry, bool replace) {
  // The folder test looks at what the path leads to and refuses even with `replace`; only the
  // existence test gives way to `replace`.
  if (entry.target_exists && entry.target_is_folder) {
    Tell(path, "is a folder");
    return false;
  }
  if (entry.exists && !replace) {
    Tell(path, kExistsWords);
    return false;
  }
  return true;
}

int WriteNewImage(const std::string& path, std::string_view image, bool replace) {
  if (const Problem failed = Written(path, image, replace)) {
    Tell(path, failed.words());
    return 1;
  }
  return 0;
}

}  // namespace kestrel

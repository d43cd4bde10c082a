#include "cli/pack_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cartridge/cartridge_image.h"
#include "cartridge/pack_cartridge.h"

namespace kestrel {
namespace {

// No tape of files a cartridge could hold comes near this size.
constexpr int64_t kMaxTapeLength = 16 * 1024 * 1024;

// The system's words for an errno value, starting in lower case.
std::string SystemWords(int err) {
  std::string words = std::strerror(err);
  if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<uint8_t>(words[0])));
  return words;
}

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

std::string_view LastPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

struct TapeRead {
  std::string bytes;
  std::string problem;  // what kept it from being read, in plain words
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads the tape at `path` whole: an ordinary file of at most kMaxTapeLength
// bytes.
TapeRead ReadTape(const std::string& path) {
  TapeRead tape;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    tape.problem = SystemWords(errno);
    return tape;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    tape.problem = SystemWords(errno);
  } else if (S_ISDIR(status.st_mode)) {
    tape.problem = "is a folder, not a tape";
  } else if (!S_ISREG(status.st_mode)) {
    tape.problem = "not an ordinary file";
  } else if (status.st_size > kMaxTapeLength) {
    tape.problem = "over 16 MiB, far more than a cartridge holds";
  } else {
    tape.device = status.st_dev;
    tape.inode = status.st_ino;
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        tape.problem = SystemWords(errno);
        break;
      }
      if (got == 0) break;
      tape.bytes.append(buffer, static_cast<size_t>(got));
      if (static_cast<int64_t>(tape.bytes.size()) > kMaxTapeLength) {
        tape.problem = "over 16 MiB, far more than a cartridge holds";
        break;
      }
    }
  }
  ::close(fd);
  return tape;
}

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Puts the finished file `aside` in place as `path`: over whatever is there
// when `replace`, otherwise only where nothing is, so that a file made
// meanwhile by someone else is never lost. Returns 0 or an errno value.
int PutInPlace(const std::string& aside, const std::string& path, bool replace) {
  if (replace) return ::rename(aside.c_str(), path.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the exclusive rename: a new link fails where a
  // name exists just the same.
  if (::link(aside.c_str(), path.c_str()) != 0) return errno;
  ::unlink(aside.c_str());
  return 0;
}

// Writes the image aside, in a hidden file beside `path`, and renames it into
// place, so that `path` is never seen half written. Returns "" or what went
// wrong in plain words; nothing is left behind on failure.
std::string WriteImage(const std::string& path, std::string_view image, bool replace) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string aside = folder + "." + std::string(LastPart(path)) + ".kestrel-" +
                      std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkstemp(aside.data());
  if (fd < 0) return "cannot be written: " + SystemWords(errno);
  // The image gets the permissions of a new file, as if created by name.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int err = 0;
  if (::fchmod(fd, 0666 & ~mask) != 0 || !WriteAll(fd, image) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0) err = PutInPlace(aside, path, replace);
  if (err == 0) return "";
  ::unlink(aside.c_str());
  if (err == EEXIST) return "already exists (--force replaces it)";
  return "cannot be written: " + SystemWords(err);
}

}  // namespace

std::string DefaultCartridgePath(std::string_view first_tape) {
  std::string_view stem = LastPart(first_tape);
  if (EndsWithNoCase(stem, ".tap")) stem.remove_suffix(4);
  if (stem.empty() || stem == "." || stem == "..") stem = "cartridge";
  return std::string(stem) + ".mdr";
}

std::string DefaultLabel(std::string_view image_path) {
  std::string_view label = LastPart(image_path);
  if (EndsWithNoCase(label, ".mdr")) label.remove_suffix(4);
  return std::string(label.substr(0, sector::kNameLength));
}

CLI::App* AddPackCommand(CLI::App& app, PackOptions& options) {
  CLI::App* command = app.add_subcommand(
      "pack", "Pack the files of tape images (.tap) onto a new cartridge image, in tape order");
  command
      ->add_option("-o,--output", options.output,
                   "The cartridge image to write (default: the first tape's name with .mdr, "
                   "in the current folder)")
      ->type_name("CART.mdr")
      ->check(CLI::Validator(
          [](const std::string& path) {
            return path.empty() ? std::string("the image needs a name") : std::string();
          },
          "", "non-empty"));
  command
      ->add_option("--label", options.label,
                   "The cartridge's name, at most 10 characters (default: the image's name "
                   "without .mdr, cut to 10)")
      ->type_name("NAME")
      ->check(CLI::Validator(
          [](const std::string& label) {
            return label.size() > static_cast<size_t>(sector::kNameLength)
                       ? "a cartridge's name has at most 10 characters, \"" + label + "\" has " +
                             std::to_string(label.size())
                       : std::string();
          },
          "", "at most 10 characters"));
  command->add_flag("--force", options.force,
                    "Replace an existing image (written aside, then renamed into place)");
  command->footer(
      "Each header block with the data block after it becomes one file, named by the header. "
      "Exit status: 0 when the image was written, 1 when a tape was refused or the image "
      "could not be written (nothing is written then), 2 for a usage error.");
  command->add_option("TAPE.tap", options.tapes, "Tape images, in the order to pack their files")
      ->required()
      ->type_name("");
  return command;
}

int RunPack(const PackOptions& options) {
  const std::string output =
      options.output.empty() ? DefaultCartridgePath(options.tapes.front()) : options.output;
  const std::string label = options.label ? *options.label : DefaultLabel(output);

  // The output is looked at first, so that nothing is read for a pack that
  // cannot be written.
  struct stat existing {};
  const bool exists = ::lstat(output.c_str(), &existing) == 0;
  struct stat target {};
  const bool target_exists = exists && ::stat(output.c_str(), &target) == 0;
  if (target_exists && S_ISDIR(target.st_mode)) {
    Tell(output, "is a folder");
    return 1;
  }
  if (exists && !options.force) {
    Tell(output, "already exists (--force replaces it)");
    return 1;
  }

  std::vector<PackTape> tapes;
  for (const std::string& path : options.tapes) {
    TapeRead tape = ReadTape(path);
    if (!tape.problem.empty()) {
      Tell(path, tape.problem);
      return 1;
    }
    if (target_exists && tape.device == target.st_dev && tape.inode == target.st_ino) {
      Tell(output, "is " + path + ", one of the tapes being packed");
      return 1;
    }
    tapes.push_back({path, std::move(tape.bytes)});
  }

  const PackResult packed = PackTapes(tapes, label);
  if (!packed.ok()) {
    std::fprintf(stderr, "%s\n", packed.problem.c_str());
    return 1;
  }
  if (const std::string problem = WriteImage(output, packed.image, options.force);
      !problem.empty()) {
    Tell(output, problem);
    return 1;
  }
  std::printf("%s: %d %s in %d of %d sectors\n", output.c_str(), packed.file_count,
              packed.file_count == 1 ? "file" : "files", packed.sector_count,
              static_cast<int>(kSectorCount));
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace kestrel

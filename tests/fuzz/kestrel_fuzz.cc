// A libFuzzer target that runs the whole program inside the fuzzing process
// over arbitrary cartridge image bytes: the menu choice, the scan, the
// extraction, the tape conversion and the syntax removal.
//
// Input: the first byte chooses the menu mode (its value mod 3, with 0 taken
// as 3, so both 1..3 and "1".."3" choose what they say); the remaining bytes
// are the image "f.mdr", written into a fresh scratch folder. The keys typed
// are the mode, Enter, "f", Enter and the Enter that closes the run; then the
// keyboard input ends.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when the program
//   - leaves in the scratch folder anything but f.mdr, catalog.txt, tape.tap
//     (modes 2 and 3 only) and the work folder "tap&data";
//   - leaves in "tap&data" anything but regular files "FILE <n>.txt",
//     "tap <n>.tap" (modes 2 and 3) and "rFILE <n>.txt" (mode 3);
//   - creates anything beside the scratch folder;
//   - changes the image;
//   - keeps a descriptor open after its end (the real program ends its
//     process there, but a leak would show a stream the program lost track
//     of).
// A Failure is a legitimate outcome: the program's one-line failure stop.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/directory.h"
#include "platform/failure.h"
#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "console/screen.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kImageName = "f.mdr";
constexpr std::string_view kRunFolderName = "run";

// Types the keys of a text ("\n" is Enter), then reports the end of input.
class TypedKeys : public Keyboard {
 public:
  explicit TypedKeys(std::string keys) : keys_(std::move(keys)) {}
  Key ReadKey() override {
    if (next_ >= keys_.size()) return Key{Key::Kind::kEnd, 0};
    const uint8_t byte = static_cast<uint8_t>(keys_[next_++]);
    return Key{Key::Kind::kByte, byte == '\n' ? uint8_t{13} : byte};
  }

 private:
  std::string keys_;
  size_t next_ = 0;
};

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "kestrel_fuzz: %s\n", what.c_str());
  std::abort();
}

// Where the scratch folders go: TMPDIR when set, otherwise the memory-backed
// /dev/shm when it can be written, otherwise the system's temporary folder.
// Every input makes and removes a few dozen files; on a disk file system that
// costs many times the program's own work.
fs::path ScratchParent() {
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
    return tmpdir;
  }
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

// The folder that holds this process's scratch folder, made on first use and
// removed when the process ends normally.
class ScratchBase {
 public:
  ScratchBase() {
    std::string pattern = (ScratchParent() / "kestrel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Finding("cannot make the scratch base folder");
    path_ = pattern;
  }
  ~ScratchBase() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchBase(const ScratchBase&) = delete;
  ScratchBase& operator=(const ScratchBase&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const ScratchBase& Base() {
  static const ScratchBase base;
  return base;
}

int OpenDescriptorCount() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) Finding("cannot list /proc/self/fd");
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

void WriteImage(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Finding("cannot write the image");
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Finding("cannot write the image");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

std::string ReadWhole(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Finding("the image is gone");
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) Finding("cannot read the image back");
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// True for prefix + positive whole number (no leading zero) + suffix, the
// way the program names its numbered files: "FILE 12.txt".
bool IsNumberedName(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.front() == '0') return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void CheckWorkFolder(const fs::path& folder, int mode) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!fs::is_regular_file(it->symlink_status(error))) {
      Finding("tap&data holds an entry that is not a regular file: \"" + name + "\"");
    }
    const bool allowed = IsNumberedName(name, "FILE ", ".txt") ||
                         (mode != 1 && IsNumberedName(name, "tap ", ".tap")) ||
                         (mode == 3 && IsNumberedName(name, "rFILE ", ".txt"));
    if (!allowed) Finding("stray file in tap&data: \"" + name + "\"");
  }
  if (error) Finding("cannot list tap&data: " + error.message());
}

void CheckRunFolder(const fs::path& folder, int mode, std::string_view image) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const fs::file_status status = it->symlink_status(error);
    if (name == "tap&data" && fs::is_directory(status)) {
      CheckWorkFolder(it->path(), mode);
      continue;
    }
    const bool output =
        name == kImageName || name == "catalog.txt" || (mode != 1 && name == "tape.tap");
    if (!output || !fs::is_regular_file(status)) {
      Finding("stray entry in the scratch folder: \"" + name + "\"");
    }
  }
  if (error) Finding("cannot list the scratch folder: " + error.message());
  if (ReadWhole(folder / kImageName) != image) Finding("the image was changed");
}

void CheckBase(const fs::path& base) {
  std::error_code error;
  for (fs::directory_iterator it(base, error), end; it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name != kRunFolderName) Finding("entry made beside the scratch folder: \"" + name + "\"");
  }
  if (error) Finding("cannot list the scratch base folder: " + error.message());
}

void RunOnce(const uint8_t* data, size_t size) {
  const int choice = data[0] % 3;
  const int mode = choice == 0 ? 3 : choice;
  const std::string_view image(reinterpret_cast<const char*>(data + 1), size - 1);

  const fs::path& base = Base().path();
  const fs::path folder = base / kRunFolderName;
  std::error_code error;
  fs::remove_all(folder, error);
  if (!fs::create_directory(folder, error)) Finding("cannot make the scratch folder");
  WriteImage(folder / kImageName, image);

  const int descriptors_before = OpenDescriptorCount();
  {
    Screen screen;
    TypedKeys keys(std::to_string(mode) + "\nf\n\n");
    Console console(screen, keys);
    try {
      Directory start = Directory::Open(folder.string());
      RunProgram(console, start);
    } catch (const ProgramEnd&) {
    } catch (const Failure& failure) {
      ShowFailureStop(screen, failure);
    }
    console.Present();
  }
  const int descriptors_after = OpenDescriptorCount();
  if (descriptors_after != descriptors_before) {
    Finding("open descriptors went from " + std::to_string(descriptors_before) + " to " +
            std::to_string(descriptors_after) + " over the run");
  }

  CheckRunFolder(folder, mode, image);
  CheckBase(base);
  fs::remove_all(folder, error);
  if (error) Finding("cannot remove the scratch folder: " + error.message());
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // no mode byte: nothing to run
  kestrel::RunOnce(data, size);
  return 0;
}

// A libFuzzer target over the command-line face's handling of its arguments:
// subcommands, options, their values and the images named, run in a scratch
// folder made the current one for the run.
//
// Input: each byte picks one argument (up to kMostArguments of them) from a
// table of the face's words, values and names (its value modulo the table's
// size); a pick of a "text" entry takes the bytes after it, up to a byte 0,
// as the argument's text. No argument names a file that exists: names are of
// files that are never made, and a text is either put in a folder that is
// never made, with no ".." step in it, or kept to a bare name without "/"
// that is not "." or "..", so that every file it could name lies in the
// scratch folder, where nothing but what the run makes exists.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when
//   - the exit status is not 0, 1 or 2;
//   - status 2 comes without the usage text and its pointer to --help on
//     standard error, or that text without status 2;
//   - status 0 comes without output, or without --help, -h or --version among
//     the arguments: no other command can succeed where no image exists;
//   - status 1 comes without a word on standard error of what failed;
//   - the run leaves a file anywhere (only folders named by -o may be made),
//     or anything beside the scratch folder;
//   - a descriptor opened or a thread started during the run outlives it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "fuzz/fuzz_support.h"

// Where sanitizer reports go, when a sanitizer is linked in: kept on the
// original standard error while the run's own is caught.
extern "C" __attribute__((weak)) void __sanitizer_set_report_fd(void* fd);

namespace kestrel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kText = "<text>";
constexpr std::string_view kTextInMissingFolder = "<text in a missing folder>";

// The words the face knows, values for them, names of files that do not
// exist, and the odd cases between.
constexpr std::string_view kArguments[] = {
    "convert",
    "catalog",
    "check",
    "pack",
    "--help",
    "-h",
    "--version",
    "--strip-syntax",
    "-o",
    "--output",
    "-j",
    "--jobs",
    "--json",
    "--label",
    "--force",
    "--",
    "-",
    "-j0",
    "-j1",
    "-j2",
    "-j1024",
    "-j1025",
    "--jobs=3",
    "out",
    "out/deeper/still",
    "missing.mdr",
    "MISSING.MDR",
    "missing.tap",
    "games",
    "",
    "=",
    "-x",
    "--unknown",
    "KESTREL",
    "ELEVENCHARS",
    "0",
    "-1",
    "99999999999999999999",
    "abc",
    "--output=out",
    "--label=",
    "-ojunk",
    "-o=out",
    "--strip-syntax=false",
    "--json=true",
    "--help-all",
    "convert catalog",
    "\xEF\xAC\x81l\xC3\xA9.mdr",
    "a/../missing.mdr",
    "./",
    "out/",
    "-jx",
    "--jobs=",
    "check.mdr",
    "x.tap",
    "-hj",
    "--version=1",
    "-oout",
    kText,
    kText,
    kTextInMissingFolder,
    kTextInMissingFolder,
    kText,
    kTextInMissingFolder,
};
constexpr size_t kArgumentCount = sizeof(kArguments) / sizeof(kArguments[0]);

// Arguments taken from one input, at most. Twenty reach every path of the
// parser and of the batch, and keep a run with -j1024 to a few threads
// rather than one per byte of the input.
constexpr size_t kMostArguments = 20;

int report_fd = 2;

[[noreturn]] void Finding(const std::string& what, const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += " \"" + argument + "\"";
  const std::string message = "command_line_fuzz: " + what + "; arguments:" + shown + "\n";
  (void)!::write(report_fd, message.data(), message.size());
  std::abort();
}

// The threads of this process, from the system's status of it.
int ThreadCount() {
  const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  char buffer[1024];
  const ssize_t n = fd < 0 ? -1 : ::read(fd, buffer, sizeof buffer - 1);
  if (fd >= 0) ::close(fd);
  if (n <= 0) std::abort();
  buffer[n] = '\0';
  // Field 20, counted from the one after the command's name in brackets.
  const char* field = std::strrchr(buffer, ')');
  for (int i = 2; field != nullptr && i < 20; ++i) field = std::strchr(field + 1, ' ');
  return field == nullptr ? -1 : std::atoi(field + 1);
}

// The lowest descriptor number free now. Descriptors are always given the
// lowest free number, so a descriptor opened and left open by a run takes
// this one.
int LowestFreeDescriptor() {
  const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) std::abort();
  ::close(fd);
  return fd;
}

// The entries of a folder, hidden ones included.
size_t EntryCount(const char* folder) {
  size_t count = 0;
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") ++count;
  }
  ::closedir(dir);
  return count;
}

// The scratch base folder with the run folder in it, the descriptors that
// catch the run's standard output and error, and the ones that keep the
// originals.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (ScratchParent() / "kestrel-cli-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    base_ = pattern;
    run_ = base_ / "run";
    fs::create_directory(run_);
    home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    out_ = ::memfd_create("stdout", MFD_CLOEXEC);
    err_ = ::memfd_create("stderr", MFD_CLOEXEC);
    saved_out_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    saved_err_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (home_ < 0 || out_ < 0 || err_ < 0 || saved_out_ < 0 || saved_err_ < 0) std::abort();
    report_fd = saved_err_;
    if (__sanitizer_set_report_fd != nullptr) {
      __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(saved_err_)));
    }
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& base() const { return base_; }
  const fs::path& run() const { return run_; }

  // Standard output and error go to the memory files, emptied; the run
  // folder becomes the current one.
  void Enter() {
    ::ftruncate(out_, 0);
    ::ftruncate(err_, 0);
    ::lseek(out_, 0, SEEK_SET);
    ::lseek(err_, 0, SEEK_SET);
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(out_, 1);
    ::dup2(err_, 2);
    if (::chdir(run_.c_str()) != 0) std::abort();
  }
  // Puts back the original streams and folder; gives what was written.
  void Leave(std::string& out, std::string& err) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_out_, 1);
    ::dup2(saved_err_, 2);
    if (::fchdir(home_) != 0) std::abort();
    out = Contents(out_);
    err = Contents(err_);
  }

 private:
  static std::string Contents(int fd) {
    std::string bytes;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

  fs::path base_;
  fs::path run_;
  int home_ = -1;
  int out_ = -1;
  int err_ = -1;
  int saved_out_ = -1;
  int saved_err_ = -1;
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// `path` with every ".." step in it renamed "dots".
std::string WithoutStepsUp(const std::string& path) {
  std::string kept;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string step = path.substr(start, slash - start);
    kept += step == ".." ? "dots" : step;
    if (slash == std::string::npos) return kept;
    kept += '/';
    start = slash + 1;
  }
}

// The arguments the input picks, after the program's name.
std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments;
  for (size_t i = 0; i < size && arguments.size() < kMostArguments; ++i) {
    const std::string_view pick = kArguments[data[i] % kArgumentCount];
    if (pick != kText && pick != kTextInMissingFolder) {
      arguments.emplace_back(pick);
      continue;
    }
    std::string text;
    for (++i; i < size && data[i] != 0; ++i) text.push_back(static_cast<char>(data[i]));
    if (pick == kTextInMissingFolder) {
      // Folders on the way may be made (-o makes its folder as mkdir -p
      // does), so no step may lead back up out of never-made.
      text = "never-made/" + WithoutStepsUp(text);
    } else {
      std::erase(text, '/');
      if (text == "." || text == "..") text = "dots";
    }
    arguments.push_back(std::move(text));
  }
  return arguments;
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// True when the tree holds nothing but folders.
bool OnlyFolders(const fs::path& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error)) {
    if (!it->is_directory(error) || it->is_symlink(error)) return false;
  }
  return !error;
}

void RunOnce(const uint8_t* data, size_t size) {
  Scratch& scratch = TheScratch();
  const std::vector<std::string> arguments = Arguments(data, size);
  std::vector<std::string> words = {"kestrel"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const int free_descriptor_before = LowestFreeDescriptor();
  // The fuzzer's own threads are the same before every run.
  static const int threads_before = ThreadCount();
  std::string out;
  std::string err;
  scratch.Enter();
  const int status = RunCommandLine(static_cast<int>(words.size()), argv.data());
  scratch.Leave(out, err);

  if (status < 0 || status > 2) Finding("exit status " + std::to_string(status), arguments);
  const bool usage = Contains(err, "usage: kestrel") && Contains(err, "Run 'kestrel --help'");
  if ((status == 2) != usage) {
    Finding(status == 2 ? "a usage error without the usage text"
                        : "the usage text, but status " + std::to_string(status),
            arguments);
  }
  if (status == 0) {
    bool asked = false;
    for (const std::string& argument : arguments) {
      asked = asked || Contains(argument, "-h") || Contains(argument, "--version");
    }
    if (!asked || out.empty()) Finding("success where nothing could succeed", arguments);
  }
  if (status == 1 && err.empty()) Finding("a failure without a word on what failed", arguments);

  if (LowestFreeDescriptor() != free_descriptor_before) {
    Finding("a descriptor opened during the run is still open", arguments);
  }
  // A joined thread may still be listed for a moment while the system
  // finishes its exit.
  for (int waited = 0; ThreadCount() != threads_before; ++waited) {
    if (waited == 200) Finding("a thread started during the run is still running", arguments);
    ::usleep(1000);
  }
  if (EntryCount(scratch.base().c_str()) != 1) {
    Finding("an entry made beside the scratch folder", arguments);
  }
  if (EntryCount(scratch.run().c_str()) != 0) {
    if (!OnlyFolders(scratch.run())) Finding("a file left in the scratch folder", arguments);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.run(), error)) {
      fs::remove_all(entry.path(), error);
    }
  }
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrel::RunOnce(data, size);
  return 0;
}

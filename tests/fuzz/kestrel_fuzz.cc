// A libFuzzer target that runs the whole interactive program inside the
// fuzzing process, in a scratch folder whose state before the run and whose
// dialogue the input chooses, over arbitrary cartridge image bytes.
//
// Input, at fixed places so that mutations of one part leave the others be:
//   byte 0    the folder before the run:
//             bit 0     earlier outputs: catalog.txt, tape.tap, a tap&data of
//                       stale files, and a file and a folder of the user's
//             bits 1-3  one hazard: 1 an output made immutable (read-only
//                       even to root); 2 the folder immutable, or with bit 4
//                       a stale tap&data immutable; 3 an output that is a
//                       symbolic link to a file beside the folder; 4 tap&data
//                       a link to a folder beside it; 5 an output that is a
//                       hard link to the image; 6 the image a link to a file
//                       beside the folder, or with bit 4 a folder; 7 another
//                       run holding the folder
//             bit 4     the output of hazards 1, 3 and 5: tape.tap, else
//                       catalog.txt
//             bits 5-6  the room left on the disk: no end, 100, 3,000 or
//                       40,000 bytes; once it is taken, writes to files fail
//                       as on a full disk, so that outputs fail partway
//             bit 7     the image is F.MDR rather than f.mdr
//   byte 1    free sectors (all zeros) put in before the image's last 543
//             bytes, so that small inputs make long images
//   bytes 2-33  the dialogue, up to a byte 0: the bytes typed at a terminal
//             in raw mode ("3\rf\r\r" converts f.mdr), so escape sequences
//             are keys (ESC [ D is the Left arrow) and byte 3 is Ctrl+C; a
//             byte 255 is a pause: the bytes after it are typed once the
//             program waits for a key, so Ctrl+C before a pause is seen while
//             the program works, and an escape sequence cut by a pause is
//             given up; then the input ends
//   the rest  the image
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when the program breaks one of its promises:
//   - nothing is made, changed or removed outside the folder but in its
//     tap&data: the files beside the folder, the targets of links and the
//     user's file and folder stay as they were, and the folder holds nothing
//     but the image, the user's entries, catalog.txt, tape.tap and tap&data,
//     which holds nothing but "FILE n.txt" and "tap n.tap" files;
//   - the image is not changed;
//   - every descriptor opened during the run is closed at its end;
//   - "DONE!" is shown only when every output is whole: catalog.txt, and in
//     the converting modes tape.tap and every file of tap&data, hold exactly
//     what the scan of the image in memory makes;
//   - a run in a folder another run holds fails with code 75 at once.
// A failure stop is a legitimate end: an output that is a link fails with
// code 75, an immutable one with 75, a full disk with 61.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/run_mode.h"
#include "cartridge/scan_cartridge.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "failure/failure.h"
#include "failure/program_location.h"
#include "fuzz/fuzz_support.h"
#include "platform/directory.h"
#include "support/memory_scan_outputs.h"

namespace kestrel {
namespace {

// The room left on the disk while a run is under way; negative: no end.
int64_t disk_room = -1;

}  // namespace
}  // namespace kestrel

// Every write of the program to a file passes here (it writes with write(2)
// alone): once the disk's room is taken, a write stores what fits and the
// next fails with ENOSPC, as on a full disk. Only the run's own files are
// counted: the standard streams, where libFuzzer and the sanitizers report,
// are written as they are.
extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  if (kestrel::disk_room >= 0 && fd > 2) {
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      if (kestrel::disk_room == 0) {
        errno = ENOSPC;
        return -1;
      }
      count = std::min(count, static_cast<size_t>(kestrel::disk_room));
      kestrel::disk_room -= static_cast<int64_t>(count);
    }
  }
  return ::syscall(SYS_write, fd, bytes, count);
}

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::MemoryFile;
using testing::MemoryScanOutputs;

constexpr size_t kDialogueStart = 2;
constexpr size_t kDialogueSize = 32;
constexpr size_t kImageStart = kDialogueStart + kDialogueSize;
constexpr uint8_t kPause = 0xFF;

constexpr std::string_view kRunFolder = "run";
constexpr std::string_view kOutsideFile = "outside.txt";
constexpr std::string_view kOutsideFolder = "outside";
constexpr std::string_view kOutsideImage = "outside.mdr";
constexpr std::string_view kSentinel = "beside the folder: never written\n";
constexpr std::string_view kUserFile = "notes.txt";
constexpr std::string_view kUserFolder = "sub";
constexpr std::string_view kWork = "tap&data";
constexpr std::string_view kNamePrompt = "name microdrive cartridge? (name only,no extention)";

enum Hazard {
  kNoHazard = 0,
  kImmutableOutput = 1,
  kImmutableFolder = 2,
  kOutputLinkedOutside = 3,
  kWorkLinkedOutside = 4,
  kOutputIsImage = 5,
  kImageElsewhere = 6,
  kFolderHeld = 7,
};

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "kestrel_fuzz: %s\n", what.c_str());
  std::abort();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Finding("cannot write " + path.string());
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Finding("cannot write " + path.string());
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// Turns the immutable flag on or off; false when the file system or the
// process's rights do not allow it.
bool SetImmutable(const fs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// The names in a folder, without "." and "..".
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) Finding("cannot list " + folder.string());
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

int OpenDescriptorCount() { return static_cast<int>(Names("/proc/self/fd").size()); }

// The folder that holds this process's scratch folder and the entries beside
// it that no run may touch; made on first use and removed when the process
// ends normally.
class ScratchBase {
 public:
  ScratchBase() {
    std::string pattern = (ScratchParent() / "kestrel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Finding("cannot make the scratch base folder");
    path_ = pattern;
    WriteFile(path_ / kOutsideFile, kSentinel);
    fs::create_directory(path_ / kOutsideFolder);
    WriteFile(path_ / kOutsideFolder / "kept.txt", kSentinel);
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

// The typed bytes as the terminal's keyboard reads them (see TerminalKeyboard):
// pieces arrive when the program waits for a key, a pause gives up a started
// escape sequence, Ctrl+C is pending once its piece has arrived, and after the
// last piece the input ends.
//
// It also watches, at the first key of every line, which question is asked:
// the question for the cartridge's name stands alone at the top of a cleared
// screen; the only line read after a name is accepted is the one after
// "DONE!".
class DialogueKeyboard : public Keyboard {
 public:
  DialogueKeyboard(std::vector<std::string> pieces, const Screen& screen)
      : pieces_(std::move(pieces)), screen_(screen) {}

  Key ReadKey() override {
    if (line_start_) NoteQuestion();
    line_start_ = false;
    const Key key = NextKey();
    if (key.kind == Key::Kind::kByte && key.byte == 13) line_start_ = true;
    return key;
  }
  bool BreakPending() override { return decoder_.BreakQueued(); }

  bool done_shown() const { return done_shown_; }

 private:
  Key NextKey() {
    for (;;) {
      if (std::optional<Key> key = decoder_.Next()) return *key;
      if (next_ == pieces_.size()) {
        if (std::optional<Key> key = decoder_.FinishSequence()) return *key;
        return Key{Key::Kind::kEnd, 0};
      }
      if (decoder_.SequenceStarted()) return *decoder_.FinishSequence();
      decoder_.Feed(pieces_[next_++]);
    }
  }

  void NoteQuestion() {
    const bool name_question = screen_.row() == 0 &&
                               screen_.column() == static_cast<int>(kNamePrompt.size()) &&
                               screen_.RowText(0).starts_with(kNamePrompt);
    if (!name_question && after_name_question_) {
      // Names shown in the listing may move the cursor anywhere, so only the
      // start of the row above is known.
      if (screen_.column() != 0 || screen_.row() == 0 ||
          !screen_.RowText(screen_.row() - 1).starts_with("DONE!")) {
        Finding("a line was read after the cartridge's name, but not after \"DONE!\"");
      }
      done_shown_ = true;
    }
    after_name_question_ = name_question;
  }

  std::vector<std::string> pieces_;
  const Screen& screen_;
  KeyDecoder decoder_;
  size_t next_ = 0;
  bool line_start_ = true;
  bool after_name_question_ = false;
  bool done_shown_ = false;
};

std::vector<std::string> DialoguePieces(std::string_view dialogue) {
  dialogue = dialogue.substr(0, dialogue.find('\0'));
  std::vector<std::string> pieces(1);
  for (const char c : dialogue) {
    if (static_cast<uint8_t>(c) == kPause) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  return pieces;
}

// What a scan of the image makes in memory in one mode: its outputs, and
// whether it read the image to its end (the only end that shows "DONE!").
struct MemoryRun {
  MemoryScanOutputs outputs;
  bool finished = false;
};

MemoryRun ScanInMemory(const std::string& image_bytes, RunMode mode) {
  const CartridgeImage image(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(image_bytes.data()), image_bytes.size()));
  struct Silent : ScanReporter {
    void FileFound(int, std::string_view) override {}
    void FileIncomplete(int, int) override {}
    void RecordDamaged(int, int) override {}
    void FormsRewritten(int, int) override {}
    void FileWithoutTape(int, TapeRefusal) override {}
  } reporter;
  MemoryRun run;
  run.finished = ScanCartridge(image, mode, run.outputs, reporter) == ScanEnd::kFinished;
  return run;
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

// The folder's state before the run, as the input chose it.
struct Setup {
  bool earlier_outputs = false;
  Hazard hazard = kNoHazard;
  bool variant = false;       // bit 4
  std::string hazard_output;  // "catalog.txt" or "tape.tap"
  int64_t disk_room = -1;
  std::string image_name;  // in the run folder
  std::vector<fs::path> immutable;
};

Setup ReadSetup(uint8_t folder_byte) {
  static constexpr int64_t kRooms[] = {-1, 100, 3000, 40000};
  Setup setup;
  setup.earlier_outputs = (folder_byte & 1) != 0;
  setup.hazard = static_cast<Hazard>((folder_byte >> 1) & 7);
  setup.variant = (folder_byte & 0x10) != 0;
  setup.hazard_output = setup.variant ? "tape.tap" : "catalog.txt";
  setup.disk_room = kRooms[(folder_byte >> 5) & 3];
  setup.image_name = (folder_byte & 0x80) != 0 ? "F.MDR" : "f.mdr";
  return setup;
}

// Makes the folder's state; hazards the system does not allow are left out.
void Prepare(Setup& setup, const fs::path& base, const fs::path& folder, const std::string& image) {
  std::error_code error;
  if (!fs::create_directory(folder, error)) Finding("cannot make the scratch folder");
  if (setup.hazard == kImageElsewhere) {
    if (setup.variant) {
      fs::create_directory(folder / setup.image_name, error);
    } else {
      WriteFile(base / kOutsideImage, image);
      fs::create_symlink(base / kOutsideImage, folder / setup.image_name, error);
    }
  } else {
    WriteFile(folder / setup.image_name, image);
  }
  if (setup.earlier_outputs) {
    WriteFile(folder / "catalog.txt", "an earlier catalogue\r\n");
    WriteFile(folder / "tape.tap", "an earlier tape");
    fs::create_directory(folder / kWork, error);
    WriteFile(folder / kWork / "FILE 1.txt", "an earlier file");
    WriteFile(folder / kWork / "tap 9.tap", "an earlier tape");
    WriteFile(folder / kWork / "stale.txt", "stale");
    WriteFile(folder / kUserFile, kSentinel);
    fs::create_directory(folder / kUserFolder, error);
    WriteFile(folder / kUserFolder / "kept.txt", kSentinel);
  }
  const fs::path output = folder / setup.hazard_output;
  switch (setup.hazard) {
    case kImmutableOutput:
      if (!fs::exists(output)) WriteFile(output, "an immutable output");
      if (SetImmutable(output, true)) setup.immutable.push_back(output);
      break;
    case kImmutableFolder: {
      fs::path target = folder;
      if (setup.variant) {
        target = folder / kWork;
        fs::create_directory(target, error);
        WriteFile(target / "stale.txt", "stale");
      }
      if (SetImmutable(target, true)) setup.immutable.push_back(target);
      break;
    }
    case kOutputLinkedOutside:
      fs::remove(output, error);
      fs::create_symlink(base / kOutsideFile, output, error);
      break;
    case kWorkLinkedOutside:
      fs::remove_all(folder / kWork, error);
      fs::create_directory_symlink(base / kOutsideFolder, folder / kWork, error);
      break;
    case kOutputIsImage:
      fs::remove(output, error);
      fs::create_hard_link(folder / setup.image_name, output, error);
      break;
    default:
      break;
  }
}

void CheckOutside(const fs::path& base, const Setup& setup, const std::string& image) {
  for (const std::string& name : Names(base)) {
    const bool known = name == kRunFolder || name == kOutsideFile || name == kOutsideFolder ||
                       (name == kOutsideImage && setup.hazard == kImageElsewhere);
    if (!known) Finding("entry made beside the scratch folder: \"" + name + "\"");
  }
  if (ReadFile(base / kOutsideFile) != kSentinel) Finding("the file beside the folder changed");
  const std::vector<std::string> outside = Names(base / kOutsideFolder);
  if (outside.size() != 1 || outside[0] != "kept.txt" ||
      ReadFile(base / kOutsideFolder / "kept.txt") != kSentinel) {
    Finding("the folder beside the folder changed");
  }
  if (setup.hazard == kImageElsewhere && !setup.variant &&
      ReadFile(base / kOutsideImage) != image) {
    Finding("the image beside the folder changed");
  }
}

// `stale_kept`: the stale file of an immutable tap&data, which no run can
// remove.
void CheckWorkFolder(const fs::path& work, bool stale_kept) {
  std::error_code error;
  for (const std::string& name : Names(work)) {
    if (stale_kept && name == "stale.txt") continue;
    if (!fs::is_regular_file(fs::symlink_status(work / name, error))) {
      Finding("tap&data holds an entry that is not a regular file: \"" + name + "\"");
    }
    if (!IsNumberedName(name, "FILE ", ".txt") && !IsNumberedName(name, "tap ", ".tap")) {
      Finding("stray file in tap&data: \"" + name + "\"");
    }
  }
}

void CheckRunFolder(const fs::path& folder, const Setup& setup, const std::string& image,
                    bool run_started) {
  std::error_code error;
  for (const std::string& name : Names(folder)) {
    const fs::path path = folder / name;
    const fs::file_status status = fs::symlink_status(path, error);
    if (name == setup.image_name) continue;  // checked below
    if (setup.earlier_outputs && (name == kUserFile || name == kUserFolder)) continue;
    if (name == kWork) {
      const bool stale_kept = setup.hazard == kImmutableFolder && setup.variant;
      if (fs::is_directory(status) && run_started) CheckWorkFolder(path, stale_kept);
      continue;  // a link or stale folder is checked with the outside
    }
    if (name == "catalog.txt" || name == "tape.tap") {
      if (fs::is_symlink(status) && setup.hazard == kOutputLinkedOutside &&
          name == setup.hazard_output) {
        continue;
      }
      if (fs::is_regular_file(status)) continue;
    }
    Finding("stray entry in the scratch folder: \"" + name + "\"");
  }
  if (setup.earlier_outputs && (ReadFile(folder / kUserFile) != kSentinel ||
                                ReadFile(folder / kUserFolder / "kept.txt") != kSentinel ||
                                Names(folder / kUserFolder).size() != 1)) {
    Finding("the user's own file or folder changed");
  }
  // An image beside the folder is checked with the outside.
  if (setup.hazard != kImageElsewhere && ReadFile(folder / setup.image_name) != image) {
    Finding("the image was changed");
  }
}

// After "DONE!": the outputs on disk are those of one mode's scan in memory.
bool SameAsMemory(const fs::path& folder, const MemoryRun& run, bool converting) {
  if (!run.finished) return false;
  if (ReadFile(folder / "catalog.txt") != run.outputs.catalogue().text()) return false;
  if (!converting) return true;
  if (ReadFile(folder / "tape.tap") != run.outputs.combined_tape()) return false;
  size_t expected = 0;
  for (const MemoryFile& file : run.outputs.files()) {
    const fs::path work = folder / kWork;
    const std::string number = std::to_string(file.index);
    if (ReadFile(work / ("FILE " + number + ".txt")) != file.extracted) return false;
    ++expected;
    if (file.tape_writes > 0) {
      if (ReadFile(work / ("tap " + number + ".tap")) != file.tape) return false;
      ++expected;
    }
  }
  return Names(folder / kWork).size() == expected;
}

void CheckDone(const fs::path& folder, const std::string& image_bytes) {
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(folder / kWork, error))) {
    if (!SameAsMemory(folder, ScanInMemory(image_bytes, RunMode::kConvert), true) &&
        !SameAsMemory(folder, ScanInMemory(image_bytes, RunMode::kConvertStripped), true)) {
      Finding("\"DONE!\" shown, but the outputs are not those of the image's conversion");
    }
  } else if (!SameAsMemory(folder, ScanInMemory(image_bytes, RunMode::kCatalogue), false)) {
    Finding("\"DONE!\" shown, but catalog.txt is not the image's catalogue");
  }
}

// With KESTREL_FUZZ_SHOW set, as when an input is replayed to see what it
// does, the screen at the run's end and how the run ended.
void Show(const Screen& screen, const std::optional<Failure>& failure, bool done_shown) {
  for (int row = 0; row < Screen::kHeight; ++row) {
    std::string text = screen.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    std::fprintf(stderr, "|%s\n", text.c_str());
  }
  if (failure) {
    std::fprintf(stderr, "failure: code %d at %d\n", failure->code(), failure->location());
  }
  std::fprintf(stderr, "DONE! shown: %s\n", done_shown ? "yes" : "no");
}

void RunOnce(const uint8_t* data, size_t size) {
  const uint8_t folder_byte = data[0];
  Setup setup = ReadSetup(folder_byte);
  const std::string image = MakeImage(
      std::string_view(reinterpret_cast<const char*>(data), size).substr(kImageStart), data[1]);
  const std::vector<std::string> pieces = DialoguePieces(
      std::string_view(reinterpret_cast<const char*>(data) + kDialogueStart, kDialogueSize));

  const fs::path& base = Base().path();
  const fs::path folder = base / kRunFolder;
  Prepare(setup, base, folder, image);

  const int descriptors_before = OpenDescriptorCount();
  std::optional<Failure> failure;
  bool done_shown = false;
  {
    std::optional<FolderLock> other_run;
    Directory start = Directory::Open(folder.string());
    if (setup.hazard == kFolderHeld) other_run = start.LockForRun(location::kLockStartDirectory);
    disk_room = setup.disk_room;
    Screen screen;
    DialogueKeyboard keys(pieces, screen);
    Console console(screen, keys);
    try {
      Directory run_start = Directory::Open(folder.string());
      RunProgram(console, run_start);
    } catch (const ProgramEnd&) {
    } catch (const Failure& caught) {
      failure = caught;
    }
    disk_room = -1;
    done_shown = keys.done_shown();
    if (std::getenv("KESTREL_FUZZ_SHOW") != nullptr) Show(screen, failure, done_shown);
  }
  const int descriptors_after = OpenDescriptorCount();
  if (descriptors_after != descriptors_before) {
    Finding("open descriptors went from " + std::to_string(descriptors_before) + " to " +
            std::to_string(descriptors_after) + " over the run");
  }

  for (const fs::path& path : setup.immutable) SetImmutable(path, false);
  if (setup.hazard == kFolderHeld && (!failure || failure->code() != error::kAccessDenied ||
                                      failure->location() != location::kLockStartDirectory)) {
    Finding("a run in a folder another run holds did not fail with code 75 at once");
  }
  CheckOutside(base, setup, image);
  CheckRunFolder(folder, setup, image, setup.hazard != kFolderHeld);
  if (done_shown) CheckDone(folder, image);

  std::error_code error;
  fs::remove_all(folder, error);
  if (error) Finding("cannot remove the scratch folder: " + error.message());
  if (setup.hazard == kImageElsewhere) fs::remove(base / kOutsideImage, error);
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kestrel::kImageStart) return 0;  // no whole dialogue: nothing to run
  kestrel::RunOnce(data, size);
  return 0;
}

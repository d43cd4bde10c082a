// A file named by a path as the user gave it (on the command line), read
// whole, with what kept it from being read as an errno value, so that the
// face can tell it in the system's words on every system.
#ifndef KESTREL_PLATFORM_PATH_FILE_H_
#define KESTREL_PLATFORM_PATH_FILE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/directory.h"

namespace kestrel {

struct PathFile {
  enum class Kind { kOrdinary, kFolder, kOther };  // kOther: a pipe, a device...
  int err = 0;  // when not 0, the file could not be opened or read
  Kind kind = Kind::kOrdinary;
  int64_t length = 0;     // the length when it was opened
  FileIdentity identity;  // the file the bytes came from
  std::string bytes;      // what was read
};

// Opens `path` without waiting for a writer should it be a named pipe, and
// when it is an ordinary file reads at most `read_limit(length)` bytes of
// it, to its end; a negative limit reads nothing. A failed open leaves the
// kind unknown (kOther); a failed read keeps the kind, length and identity.
PathFile ReadPathFile(const std::string& path, const std::function<int64_t(int64_t)>& read_limit);

// What is at a path: an entry of any kind (a link counts itself), and the
// file it leads to, followed through links.
struct PathEntry {
  bool exists = false;
  bool target_exists = false;
  bool target_is_folder = false;
  FileIdentity target;
};
PathEntry LookAtPath(const std::string& path);

// The hidden file a write goes through: a name of its own for each write
// (".games.mdr.kestrel-PID-XXXXXX"), or always the same one
// (".games.mdr.kestrel-new"), where what a killed run left is replaced by the
// next. Written through the fixed name over an ordinary file, the file keeps
// its permissions, as a file changed in place does.
enum class AsideName { kUnique, kFixed };

// Writes `bytes` as the file `path`: first aside, in a hidden file beside it,
// then renamed into place, so that `path` is never seen half written. Over an
// existing file only when `replace`; otherwise a file there (even one made
// meanwhile) fails with EEXIST and is kept. Returns 0 or the errno value of
// what failed; nothing is left behind on failure.
int WriteFileInPlace(const std::string& path, std::string_view bytes, bool replace,
                     AsideName aside_name = AsideName::kUnique);

}  // namespace kestrel

#endif  // KESTREL_PLATFORM_PATH_FILE_H_

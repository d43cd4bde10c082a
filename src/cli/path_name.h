// The parts of a path given on the command line, split as the system the
// program runs on splits them, for the names made from a path: a
// conversion's folder, a packed image and its label, an extracted file.
#ifndef KESTREL_CLI_PATH_NAME_H_
#define KESTREL_CLI_PATH_NAME_H_

#include <string>
#include <string_view>

namespace kestrel {

// True for a byte that separates the parts of a path: "/", and on Windows "\"
// too. On POSIX systems a "\" is an ordinary byte of a name.
bool IsPathSeparator(char byte);

// The last part of `path`, the bytes after its last separator, or on Windows
// after a drive ("C:games.mdr", "C:\carts\games.mdr" and
// "\\server\share\games.mdr" all give "games.mdr"). A path that ends in a
// separator, or is no more than a root ("/", "C:", "C:\"), gives "". The
// bytes are kept as they are, valid UTF-8 or not.
std::string_view LastPathPart(std::string_view path);

// The path of the entry `name` in the folder `folder` as given: "out/games"
// (from "out" or "out/"; "C:games" from "C:" on Windows), or "games" for the
// current folder ".".
std::string PathInFolder(std::string_view folder, std::string_view name);

}  // namespace kestrel

#endif  // KESTREL_CLI_PATH_NAME_H_

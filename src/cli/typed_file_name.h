// A file's name as typed on the command line (words/typed_name.h), or the
// refusal of a name that cannot be one, told alike by every command.
#ifndef KESTREL_CLI_TYPED_FILE_NAME_H_
#define KESTREL_CLI_TYPED_FILE_NAME_H_

#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// The 10-byte name of a file on the cartridge `image` that `typed` stands
// for; or none, told on standard error ("games.mdr: no file named
// \"elevenchars\": a name has at most 10 bytes"), when it stands for more
// than 10 bytes.
std::optional<std::string> TypedFileName(const std::string& image, const std::string& typed);

// The names of files `typed` stands for, each once, in the order first
// typed; or none, told as TypedFileName tells it.
std::optional<std::vector<std::string>> TypedFileNames(const std::string& image,
                                                       const std::vector<std::string>& typed);

// The same for a name a file is to be given ("... \"elevenchars\" cannot be
// a file's name: ...").
std::optional<std::string> TypedNewFileName(const std::string& image, const std::string& typed);

}  // namespace kestrel

#endif  // KESTREL_CLI_TYPED_FILE_NAME_H_

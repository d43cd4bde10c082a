// The files under a folder, read whole, for comparing what two runs wrote.
#ifndef KESTREL_TESTS_SUPPORT_FOLDER_TREE_H_
#define KESTREL_TESTS_SUPPORT_FOLDER_TREE_H_

#include <map>
#include <string>

namespace kestrel::testing {

// Every entry under `folder` by its path relative to it: a file with its
// bytes, a folder as "name/" with no bytes (so empty folders count too).
std::map<std::string, std::string> TreeFiles(const std::string& folder);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_FOLDER_TREE_H_

// Failures told in plain words, for messages that name the file they concern.
#ifndef KESTREL_CLI_PLAIN_WORDS_H_
#define KESTREL_CLI_PLAIN_WORDS_H_

#include <string>

namespace kestrel {

// The system's words for an errno value, starting in lower case:
// "permission denied", "no space left on device".
std::string ErrnoWords(int err);

}  // namespace kestrel

#endif  // KESTREL_CLI_PLAIN_WORDS_H_

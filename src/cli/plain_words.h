// Failures told in plain words, for messages that name the file they concern.
#ifndef KESTREL_CLI_PLAIN_WORDS_H_
#define KESTREL_CLI_PLAIN_WORDS_H_

#include <string>

#include "platform/failure.h"

namespace kestrel {

// The system's words for an errno value, starting in lower case:
// "permission denied", "no space left on device".
std::string ErrnoWords(int err);

// A failure of the core or the platform: what it means and where it arose,
// with its code and pgm-ctr number as the interactive program shows them:
// "a header field lies past the image's end (error 5 at pgm-ctr 2250)".
std::string FailureWords(const Failure& failure);

}  // namespace kestrel

#endif  // KESTREL_CLI_PLAIN_WORDS_H_

// Rewrites a BASIC program so that its microdrive forms of LOAD, SAVE and
// MERGE (the keyword followed by "*" and the drive part) load from tape.
#ifndef KESTREL_SYNTAX_STRIP_MICRODRIVE_SYNTAX_H_
#define KESTREL_SYNTAX_STRIP_MICRODRIVE_SYNTAX_H_

#include <string_view>

#include "platform/directory.h"
#include "platform/text_sink.h"

namespace kestrel {

// ZX Spectrum BASIC tokens that take the microdrive form.
inline constexpr uint8_t kLoadToken = 0xEF;
inline constexpr uint8_t kSaveToken = 0xF8;
inline constexpr uint8_t kMergeToken = 0xD5;
inline constexpr uint8_t kStar = '*';
// The "*" and the 12 bytes after it: in the usual form *"m";1; they run up to
// the quoted file name.
inline constexpr int kBlankedBytes = 13;

// Copies the extracted file to "r" + its name, blanking every "*" that directly
// follows a keyword byte together with the 12 bytes after it, shows and
// catalogues the count of changes, and puts the copy in the file's place. The
// 9-byte file header is copied unchanged, and the file keeps its length.
void StripMicrodriveSyntax(const Directory& directory, TextSink& screen, TextSink& catalogue,
                           std::string_view extracted_name);

}  // namespace kestrel

#endif  // KESTREL_SYNTAX_STRIP_MICRODRIVE_SYNTAX_H_

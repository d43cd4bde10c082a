// src/syntax: Spectrum BASIC as stored in a program file: the tokens of its
// keywords, and the rewriting of the Interface 1's microdrive forms of LOAD,
// SAVE, MERGE and VERIFY into their tape forms.
//
// The microdrive forms of LOAD, SAVE, MERGE and VERIFY in a BASIC program,
// and their rewriting into the tape forms.
//
// A microdrive form is the keyword, "*", the channel "m" (or "M") in double
// quotes, ";" or ",", the drive number (any expression) and a second ";" or
// ",". Blanking the span from "*" through the second separator leaves the tape
// form (LOAD *"m";1;"game" reads LOAD "game"), and keeps the length of the line
// and of the file, so nothing else in the program moves.
#ifndef KESTREL_SYNTAX_MICRODRIVE_FORMS_H_
#define KESTREL_SYNTAX_MICRODRIVE_FORMS_H_

#include <string>

namespace kestrel {

// Rewrites the microdrive forms of a program file in place: `file` is the
// file as extracted, its 9-byte file header first, then the program's lines
// (as many bytes as the header's program length says, or up to the file's
// end), then the variables. Only the lines are looked at, one by one; the
// header, the variables and anything not part of a form keep every byte.
// Returns the number of forms rewritten.
int RewriteMicrodriveForms(std::string& file);

}  // namespace kestrel

#endif  // KESTREL_SYNTAX_MICRODRIVE_FORMS_H_

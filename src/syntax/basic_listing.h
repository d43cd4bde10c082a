// A BASIC program's lines as text that zmakebas reads back into the same
// bytes: line numbers, keywords spelled and spaced as the Spectrum lists
// them, and zmakebas's escapes for every byte that has no plain spelling
// (\a-\u for the UDGs, \ with a two-character drawing for block graphics,
// \* for the copyright sign, a backquote for the pound sign, \{n} for any
// other code). Colour and position codes keep their parameter bytes.
//
// Wherever zmakebas would read the plain spelling otherwise than the bytes (a
// variable named "at" or "pi2", a blank outside strings, a "<" before ">",
// digits that are no stored number), those bytes are written as \{n}. The
// hidden 5-byte numbers are left out, as zmakebas makes them again from their
// digits; one it would make otherwise, or not at all, is told or written out.
// Lines starting with "#" say what the listing could not carry; zmakebas
// passes over them.
#ifndef KESTREL_SYNTAX_BASIC_LISTING_H_
#define KESTREL_SYNTAX_BASIC_LISTING_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// What a "#" line of a listing tells.
enum class ListingNoteKind {
  // A number whose hidden form zmakebas would make otherwise: "# 10: 0.5 is
  // stored as 0.4999999998 (7F 7F FF FF FF); zmakebas makes 80 00 00 00 00".
  // Only those five bytes differ when the listing is read back.
  kNumberDiffers,
  // A line zmakebas cannot take (its number is over 9999 or not above the
  // line before, its listing or its bytes are too long for zmakebas, or it
  // does not end with 0x0D): written whole as "#" lines, so that the rest of
  // the program still reads back.
  kLineLeftOut,
  // A line numbered 16384 or more: the ROM's program ends there, and so
  // does the listing; the note counts the bytes from there on.
  kProgramStops,
  // The program ends inside a line, or its file ends before its program
  // does: listed to its last whole line.
  kCutShort,
};

struct ListingNote {
  ListingNoteKind kind;
  int line = -1;      // the line number it is about; -1 for none
  std::string words;  // the "#" line's words, without "# "
};

struct BasicListing {
  // The lines, each ended by a line feed; the notes are among them as "#"
  // lines, right after the line they are about.
  std::string text;
  std::vector<ListingNote> notes;  // in the order of the text
  int lines = 0;                   // the lines zmakebas reads back
};

// The listing of `program`, the bytes of a program's lines alone (no file
// header, no variables).
BasicListing ListBasicProgram(std::string_view program);

// The listing of a saved program file: its 9-byte header, then the lines
// (as many bytes as the header's program length says), then the variables.
// A file that ends before its program does is listed as cut short.
BasicListing ListProgramFile(std::string_view file);

}  // namespace kestrel

#endif  // KESTREL_SYNTAX_BASIC_LISTING_H_

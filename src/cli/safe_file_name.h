// Names of what a conversion writes, made from bytes that come from the
// cartridge or from the image's file name, so that none can leave the output
// folder or trouble the file systems users keep collections on.
#ifndef KESTREL_CLI_SAFE_FILE_NAME_H_
#define KESTREL_CLI_SAFE_FILE_NAME_H_

#include <string>
#include <string_view>

namespace kestrel {

// A Spectrum name as a file name: its trailing blanks trimmed and every byte
// outside printable ASCII (0x20-0x7E) or one of / \ : * ? " < > | turned
// into "_"; blanks inside stay. "a/b" gives "a_b". Empty for a name of
// blanks: the callers add to it.
std::string SafeFileName(std::string_view spectrum_name);

// A Spectrum name as a file name of its own, with no number in front:
// SafeFileName, and "_" in front of a name that would be empty or start with
// a dot (a hidden ".tap" or ".x.tap") or that Windows keeps for a device (CON, PRN, AUX, NUL,
// COM0-COM9 and LPT0-LPT9 in any letter case, alone or before a dot or blank), so that "con" is
// written as "_con.tap" on every system.
std::string StandaloneFileName(std::string_view spectrum_name);

// "07 run.bin": the file number with leading zeros to `width` digits, a
// blank, the safe file name and the extension. The number in front means the
// name is never empty, "." or "..".
std::string NumberedFileName(int file_index, int width, std::string_view spectrum_name,
                             std::string_view extension);

// The digits of the largest file number: the width of every number.
int NumberWidth(int file_count);

// The output folder of an image: the last part of its path (LastPathPart,
// trailing separators dropped first) without a final ".mdr" or ".rmd" (in
// any letter case): "carts/games.mdr" gives "games", and on Windows so do
// "carts\games.mdr" and "C:games.mdr". A name that would be empty, "." or
// ".." has its dots turned into "_" ("_" for an empty one).
std::string FolderNameFor(std::string_view image_path);

}  // namespace kestrel

#endif  // KESTREL_CLI_SAFE_FILE_NAME_H_

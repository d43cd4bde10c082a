// Reading a cartridge image named on the command line, by its path exactly as
// given, with what is wrong told in plain words.
#ifndef KESTREL_CLI_IMAGE_FILE_H_
#define KESTREL_CLI_IMAGE_FILE_H_

#include <functional>
#include <string>

#include "cartridge/cartridge_image.h"
#include "cli/problem.h"

namespace kestrel {

// What a scan that stopped at a header field past the image's end tells.
inline constexpr char kHeaderCutShortWords[] = "a header field lies past the image's end";

// Reads the image at `path`, an ordinary file of an image's length (one or
// more whole sectors of 543 bytes and the write-protect byte, and no more
// than the interactive program reads), and does `work` on it. Gives what
// `work` gives, or what kept the image from being read ("no such file", "not
// a cartridge image (5 bytes; an image is whole sectors of 543 bytes and one
// more byte)"), or the exception `work` ended in.
Problem WorkOnCartridgeImage(const std::string& path,
                             const std::function<Problem(const CartridgeImage&)>& work);

}  // namespace kestrel

#endif  // KESTREL_CLI_IMAGE_FILE_H_

// Reading a cartridge image named on the command line, by its path exactly as
// given, with what is wrong told in plain words.
#ifndef KESTREL_CLI_IMAGE_FILE_H_
#define KESTREL_CLI_IMAGE_FILE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "cartridge/cartridge_image.h"

namespace kestrel {

struct ImageRead {
  std::string bytes;    // the whole image, when it could be read
  std::string problem;  // otherwise what is wrong: "no such file", ...
  bool ok() const { return problem.empty(); }
};

// True for the length of a cartridge image: one or more whole sectors of 543
// bytes and the write-protect byte, and no more than the interactive program
// reads.
bool IsImageLength(int64_t length);

// "not a cartridge image (5 bytes; an image is whole sectors of 543 bytes
// and one more byte)".
std::string NotAnImageWords(int64_t length);

// Reads the image at `path`: an ordinary file of an image's length.
ImageRead ReadCartridgeImage(const std::string& path);

// What a scan that stopped at a header field past the image's end tells.
inline constexpr char kHeaderCutShortWords[] = "a header field lies past the image's end";

// Reads the image at `path` and does `work` on it. Gives what `work` gives
// ("" when all went well, or what went wrong), or what kept the image from
// being read, or the exception `work` ended in, in plain words.
std::string WorkOnCartridgeImage(const std::string& path,
                                 const std::function<std::string(const CartridgeImage&)>& work);

}  // namespace kestrel

#endif  // KESTREL_CLI_IMAGE_FILE_H_

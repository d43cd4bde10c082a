// Reading a cartridge image named on the command line, by its path exactly as
// given, with what is wrong told in plain words.
#ifndef KESTREL_CLI_IMAGE_FILE_H_
#define KESTREL_CLI_IMAGE_FILE_H_

#include <functional>
#include <string>
#include <vector>

#include "cartridge/cartridge_image.h"
#include "cartridge/raw_image.h"
#include "cli/problem.h"

namespace kestrel {

// What a scan that stopped at a header field past the image's end tells.
inline constexpr char kHeaderCutShortWords[] = "a header field lies past the image's end";

// What reading an image found besides its sectors.
struct ImageOrigin {
  bool raw = false;       // a raw image (.rmd), read into sectors
  RawImageHeader header;  // a raw image's
  std::string raw_bytes;  // a raw image's file as it was read
  int lost_blocks = 0;
  // What reading a raw image found amiss, one line each, without the image's
  // name: "record block at position 8123 without its header, lost",
  // "sector 3 (number 251) read as damaged: 2 bad positions in its bytes".
  std::vector<std::string> notices;
};

// The notices of `origin` as lines for standard error, each naming `path`:
// "games.rmd: record block at position 8123 without its header, lost\n".
std::string NoticeLines(const std::string& path, const ImageOrigin& origin);

// Reads the image at `path`, an ordinary file of an image's length (one or
// more whole sectors of 543 bytes and the write-protect byte, and no more
// than the interactive program reads) or a raw image (recognised by its
// header, whatever its name, and read into sectors), and does `work` on it.
// Gives what `work` gives, or what kept the image from being read ("no such
// file", "not a cartridge image (5 bytes; an image is whole sectors of 543
// bytes and one more byte)"), or the exception `work` ended in. What reading
// found goes to `origin` when given; otherwise its notices are told on
// standard error, the path named.
Problem WorkOnCartridgeImage(const std::string& path,
                             const std::function<Problem(const CartridgeImage&)>& work,
                             ImageOrigin* origin = nullptr);

}  // namespace kestrel

#endif  // KESTREL_CLI_IMAGE_FILE_H_

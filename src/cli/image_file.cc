#include "cli/image_file.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <span>

#include "cartridge/cartridge_image.h"
#include "cli/plain_words.h"
#include "platform/path_file.h"
#include "words/plural.h"

namespace kestrel {
namespace {

struct ImageRead {
  std::string bytes;  // the whole image, when it could be read
  Problem problem;    // otherwise what is wrong: "no such file", ...
};

ImageRead Refused(std::string words) { return ImageRead{{}, Problem(std::move(words))}; }

ImageRead OpenProblem(int err) {
  if (err == ENOENT) return Refused("no such file");
  return Refused("cannot be read (" + ErrnoWords(err) + ")");
}

bool IsImageLength(int64_t length) { return length > kSectorSize && length % kSectorSize == 1; }

std::string NotAnImageWords(int64_t length) {
  const std::string size = Plural(length, "byte", "bytes");
  if (length > kMaxImageLength) {
    return "not a cartridge image (" + size + "; no cartridge comes near " +
           std::to_string(kMaxImageLength) + " bytes)";
  }
  return "not a cartridge image (" + size +
         "; an image is whole sectors of 543 bytes and one more byte)";
}

ImageRead ReadCartridgeImage(const std::string& path) {
  // A named pipe cannot hold the run at the open; it is refused below like
  // any other entry that is not an ordinary file.
  PathFile file = ReadPathFile(
      path, [](int64_t length) { return IsImageLength(length) ? length : int64_t{-1}; });
  if (file.err != 0 && file.kind == PathFile::Kind::kOther) return OpenProblem(file.err);
  if (file.kind == PathFile::Kind::kFolder) return Refused("a folder, not a cartridge image");
  if (file.kind != PathFile::Kind::kOrdinary) {
    return Refused("not an ordinary file, not a cartridge image");
  }
  if (!IsImageLength(file.length)) return Refused(NotAnImageWords(file.length));
  if (file.err != 0) return Refused("cannot be read (" + ErrnoWords(file.err) + ")");
  if (static_cast<int64_t>(file.bytes.size()) < file.length) {
    return Refused("cannot be read (it grew shorter while it was read)");
  }
  ImageRead image;
  image.bytes = std::move(file.bytes);
  return image;
}

}  // namespace

Problem WorkOnCartridgeImage(const std::string& path,
                             const std::function<Problem(const CartridgeImage&)>& work) {
  try {
    const ImageRead read = ReadCartridgeImage(path);
    if (read.problem) return read.problem;
    const CartridgeImage cartridge(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size()));
    return work(cartridge);
  } catch (const std::bad_alloc&) {
    return Problem("out of memory");
  } catch (const std::exception& exception) {
    return Problem(exception.what());
  }
}

}  // namespace kestrel

#include "cli/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cartridge/cartridge_image.h"
#include "cli/plain_words.h"

namespace kestrel {
namespace {

// Closes the descriptor at the end of the scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

ImageRead Problem(std::string words) { return ImageRead{{}, std::move(words)}; }

ImageRead OpenProblem(int err) {
  if (err == ENOENT) return Problem("no such file");
  return Problem("cannot be read (" + ErrnoWords(err) + ")");
}

}  // namespace

bool IsImageLength(int64_t length) { return length > kSectorSize && length % kSectorSize == 1; }

std::string NotAnImageWords(int64_t length) {
  const std::string size = std::to_string(length) + (length == 1 ? " byte" : " bytes");
  if (length > kMaxImageLength) {
    return "not a cartridge image (" + size + "; no cartridge comes near " +
           std::to_string(kMaxImageLength) + " bytes)";
  }
  return "not a cartridge image (" + size +
         "; an image is whole sectors of 543 bytes and one more byte)";
}

ImageRead ReadCartridgeImage(const std::string& path) {
  // Non-blocking, so that a named pipe cannot hold the run at the open; it
  // is refused below like any other entry that is not an ordinary file.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return OpenProblem(errno);
  struct stat status;
  if (::fstat(file.get(), &status) != 0) return OpenProblem(errno);
  if (S_ISDIR(status.st_mode)) return Problem("a folder, not a cartridge image");
  if (!S_ISREG(status.st_mode)) return Problem("not an ordinary file, not a cartridge image");
  const int64_t length = status.st_size;
  if (!IsImageLength(length)) return Problem(NotAnImageWords(length));

  ImageRead image;
  image.bytes.resize(static_cast<size_t>(length));
  size_t done = 0;
  while (done < image.bytes.size()) {
    const ssize_t got = ::read(file.get(), image.bytes.data() + done, image.bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Problem("cannot be read (" + ErrnoWords(errno) + ")");
    if (got == 0) return Problem("cannot be read (it grew shorter while it was read)");
    done += static_cast<size_t>(got);
  }
  return image;
}

}  // namespace kestrel

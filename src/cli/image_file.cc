/*
 * Reads a cartridge image file and hands it to a callback. ReadCartridgeImage lets the file's
 * length decide how much is read, then refuses anything that is not an ordinary file of an image's
 * or a raw image's length, or that failed or shrank while being read. WorkOnCartridgeImage turns a
 * raw image into sectors through ReadRaw, which records the header, lost blocks and notices in an
 * ImageOrigin. It then wraps the bytes as a CartridgeImage for the callback and turns any
 * exception into a Problem.
 */
#include "cli/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <utility>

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

// A sector image is whole sectors plus one write-protect byte. With 543-byte sectors, as the
// refusal words say, two sectors make 1087 bytes and 1087 % 543 == 1. A single byte fails the
// first test.
bool IsImageLength(int64_t length) { return length > kSectorSize && length % kSectorSize == 1; }

// A raw image's length: the header and two bytes for each position.
bool IsRawLength(int64_t length) {
  // The header plus an even remainder, since each position takes two bytes, and never more than
  // kMaxImageLength.
  return length >= kRawHeaderSize && length <= kMaxImageLength &&
         (length - kRawHeaderSize) % 2 == 0;
}

// How much of a file of `length` bytes to read: all of an image's length,
// and of any other length only the signature a raw image begins with.
int64_t ReadLimit(int64_t length) {
  // For a file of neither length only its first bytes are read: enough for IsRawImage to single
  // out a raw image of a wrong length, without reading a large file whole.
  if (IsImageLength(length) || IsRawLength(length)) return length;
  return std::min<int64_t>(length, static_cast<int64_t>(kRawSignature.size()));
}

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
  PathFile file = ReadPathFile(path, ReadLimit);
  // Kind kOther with an error means the path could not be opened at all. A read error on an
  // ordinary file falls through, so a wrong length is told before the error is.
  if (file.err != 0 && file.kind == PathFile::Kind::kOther) return OpenProblem(file.err);
  if (file.kind == PathFile::Kind::kFolder) return Refused("a folder, not a cartridge image");
  if (file.kind != PathFile::Kind::kOrdinary) {
    return Refused("not an ordinary file, not a cartridge image");
  }
  // A file that begins like a raw image but whose length no raw image has gets its own words, not
  // the generic ones.
  if (file.err == 0 && IsRawImage(file.bytes) && !IsRawLength(file.length)) {
    return Refused("not a raw image that can be read (" + Plural(file.length, "byte", "bytes") +
                   "; a raw image is 256 bytes and two for each position, up to " +
                   std::to_string(kMaxImageLength) + ")");
  }
  // Both the raw length and the signature are required, so a file of a valid raw length without
  // the signature must have a sector image's length to pass.
  const bool raw_length = IsRawLength(file.length) && IsRawImage(file.bytes);
  if (!IsImageLength(file.length) && !raw_length) return Refused(NotAnImageWords(file.length));
  if (file.err != 0) return Refused("cannot be read (" + ErrnoWords(file.err) + ")");
  // Fewer bytes than the length taken before reading means the file shrank meanwhile.
  if (static_cast<int64_t>(file.bytes.size()) < file.length) {
    return Refused("cannot be read (it grew shorter while it was read)");
  }
  ImageRead image;
  image.bytes = std::move(file.bytes);
  return image;
}

// A cut-short block leaves the switch and reaches the last return, for example "header block at
// position 40 cut short (9 of 15 bytes), lost".
std::string LostWords(const LostBlock& lost) {
  const std::string block = lost.header ? "header block" : "record block";
  const std::string at = " at position " + std::to_string(lost.position);
  switch (lost.kind) {
    case LostBlock::Kind::kRecordWithoutHeader:
      return block + at + " without its header, lost";
    case LostBlock::Kind::kHeaderWithoutRecord:
      return block + " of sector number " + std::to_string(lost.sector_number) + at +
             " without its record, lost";
    case LostBlock::Kind::kCutShort:
      break;
  }
  return block + at + " cut short (" + std::to_string(lost.length) + " of " +
         (lost.header ? "15" : "528") + " bytes), lost";
}

std::string DamagedWords(const DamagedSector& damaged) {
  return "sector " + std::to_string(damaged.index) + " (number " + std::to_string(damaged.number) +
         ") read as damaged: " + Plural(damaged.bad_positions, "bad position", "bad positions") +
         " in its bytes or syncs";
}

// The sectors of a raw image, with what reading it found in `origin`.
Problem ReadRaw(std::string& bytes, ImageOrigin& origin) {
  // On success the buffer is swapped by std::exchange below: `bytes` then holds the sectors read,
  // and the original raw file moves into origin.raw_bytes.
  RawReading reading = ReadRawImage(bytes);
  if (!reading.problem.empty()) return Problem(reading.problem);
  origin.raw = true;
  origin.header = std::move(reading.header);
  origin.lost_blocks = static_cast<int>(reading.lost.size());
  for (const LostBlock& lost : reading.lost) origin.notices.push_back(LostWords(lost));
  for (const DamagedSector& damaged : reading.damaged) {
    origin.notices.push_back(DamagedWords(damaged));
  }
  origin.raw_bytes = std::exchange(bytes, std::move(reading.image));
  return Problem::None();
}

}  // namespace

std::string NoticeLines(const std::string& path, const ImageOrigin& origin) {
  std::string lines;
  for (const std::string& notice : origin.notices) lines += path + ": " + notice + "\n";
  return lines;
}

Problem WorkOnCartridgeImage(const std::string& path,
                             const std::function<Problem(const CartridgeImage&)>& work,
                             ImageOrigin* origin) {
  try {
    ImageRead read = ReadCartridgeImage(path);
    if (read.problem) return read.problem;
    ImageOrigin own_origin;
    // Without a caller's origin a local one gathers the notices and they are printed to standard
    // error here; with one, telling them is left to the caller.
    ImageOrigin& found = origin != nullptr ? *origin : own_origin;
    // A raw image is recognised by its content, whatever the file's name.
    if (IsRawImage(read.bytes)) {
      if (Problem problem = ReadRaw(read.bytes, found)) return problem;
    }
    if (origin == nullptr) std::fputs(NoticeLines(path, found).c_str(), stderr);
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

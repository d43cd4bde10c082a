/*
 * Walks a stored BASIC program. StoredLines splits the bytes into lines by each line's length
 * field. ElementEnd steps through a line's text one element at a time, passing strings and stored
 * numbers over whole. StoredNumberValue turns a 5-byte stored number into a double. Callers take
 * the lines first, then walk each line from its text to its end with ElementEnd.
 */
#include "syntax/stored_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bytes/little_endian.h"
#include "syntax/basic_tokens.h"

namespace kestrel {
namespace {

uint8_t ByteAt(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

}  // namespace

std::vector<StoredLine> StoredLines(std::string_view program) {
  std::vector<StoredLine> lines;
  // The loop stops once fewer than 4 bytes remain, so a trailing fragment too short for a number
  // and a length gives no line.
  for (size_t start = 0; start + kLineFieldsSize <= program.size();) {
    StoredLine line;
    line.number = ByteAt(program, start) * 256 + ByteAt(program, start + 1);
    line.start = start;
    line.text = start + kLineFieldsSize;
    const auto length =
        static_cast<size_t>(little_endian::ReadWord(program, start + kLineLengthOffset));
    // Clamping keeps a length that is too large inside the data; start then becomes program.size()
    // and the walk ends with that line.
    line.end = std::min(line.text + length, program.size());
    lines.push_back(line);
    start = line.end;
  }
  return lines;
}

size_t ElementEnd(std::string_view bytes, size_t at, size_t extent) {
  const uint8_t byte = ByteAt(bytes, at);
  if (byte == stored::kQuote) {
    const size_t close = bytes.substr(0, extent).find(static_cast<char>(stored::kQuote), at + 1);
    return close == std::string_view::npos ? extent : close + 1;
  }
  if (byte == stored::kNumberMarker) return std::min(at + 1 + stored::kStoredNumberSize, extent);
  return at + 1;
}

std::optional<double> StoredNumberValue(std::string_view bytes, size_t at) {
  if (at + stored::kStoredNumberSize > bytes.size()) return std::nullopt;
  const auto b = [&](size_t i) { return ByteAt(bytes, at + i); };
  // Short form: 00, a sign byte (FF when negative), then the value low byte first. For example, 00
  // FF 00 FF 00 gives 65280 - 65536 = -256.
  if (b(0) == 0) {
    const int magnitude = b(2) + 256 * b(3);
    return b(1) == 0xFF ? static_cast<double>(magnitude - 65536) : static_cast<double>(magnitude);
  }
  // The sign shares the top bit of the first mantissa byte, so that bit is set back to 1 to
  // restore the implied leading bit. The exponent is biased by 128, and the mantissa is read as a
  // 32-bit whole number, hence the extra -32. For example, 81 00 00 00 00 gives 2^31 * 2^(129-160)
  // = 1.
  const double mantissa = static_cast<double>((static_cast<uint32_t>(b(1) | 0x80) << 24) |
                                              (static_cast<uint32_t>(b(2)) << 16) |
                                              (static_cast<uint32_t>(b(3)) << 8) | b(4));
  const double value = std::ldexp(mantissa, b(0) - 128 - 32);
  return (b(1) & 0x80) != 0 ? -value : value;
}

}  // namespace kestrel

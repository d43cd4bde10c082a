/*
 * Builds tape image blocks by hand. Each block is a little-endian length, a flag, the payload and
 * an XOR checksum. TapeOf pairs a header block (flag 0) with a data block (flag 255).
 */
#include "support/tape_bytes.h"

namespace kestrel::testing {
namespace {

void AppendWord(std::string& out, int value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

uint8_t Xor(std::string_view bytes, uint8_t seed) {
  for (char c : bytes) seed ^= static_cast<uint8_t>(c);
  return seed;
}

std::string TapeBlock(uint8_t flag, std::string_view payload) {
  std::string block;
  // The length also counts the flag and the checksum, so a 17-byte header gives 19, written 13 00.
  AppendWord(block, static_cast<int>(payload.size()) + 2);
  block.push_back(static_cast<char>(flag));
  block.append(payload);
  block.push_back(static_cast<char>(Xor(payload, flag)));
  return block;
}

std::string TapeOf(int type, std::string_view name, std::string_view data, int parameter1,
                   int parameter2) {
  std::string header(1, static_cast<char>(type));
  header.append(name);
  // The type byte plus 10 name bytes: a longer name is cut and a shorter one is padded with
  // blanks.
  header.resize(11, ' ');
  AppendWord(header, static_cast<int>(data.size()));
  AppendWord(header, parameter1);
  AppendWord(header, parameter2);
  return TapeBlock(0, header) + TapeBlock(255, data);
}

}  // namespace kestrel::testing

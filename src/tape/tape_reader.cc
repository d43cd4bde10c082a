#include "tape/tape_reader.h"

#include <cstdint>
#include <optional>

#include "tape/tape_block.h"

namespace kestrel {
namespace {

// Offsets within a header block's 17 payload bytes.
constexpr size_t kTypeAt = 0;
constexpr size_t kNameAt = 1;
constexpr size_t kDataLengthAt = 11;
constexpr size_t kParameter1At = 13;
constexpr size_t kParameter2At = 15;

int WordAt(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) + 256 * static_cast<uint8_t>(bytes[at + 1]);
}

std::string HexByte(uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string Bytes(int64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// A header block read, waiting for its data block.
struct PendingHeader {
  int block;
  std::string_view payload;  // the 17 header bytes
};

class Reader {
 public:
  explicit Reader(std::string_view tape) : tape_(tape) {}

  TapeReading Read() && {
    if (ReadBlocks() && pending_) Refuse(pending_->block, "header with no data block after it");
    return std::move(reading_);
  }

 private:
  // Reads block after block to the tape's end; false once one refuses.
  bool ReadBlocks() {
    size_t at = 0;
    for (int block = 1; at < tape_.size(); ++block) {
      const size_t left = tape_.size() - at;
      if (left < 2) return Refuse(block, "cut short: 1 byte where a block's length should be");
      const size_t length = static_cast<size_t>(WordAt(tape_, at));
      if (length < 2) {
        return Refuse(block, "length " + std::to_string(length) +
                                 " leaves no room for a flag and a checksum");
      }
      if (length > left - 2) {
        return Refuse(block, "cut short: its length says " + Bytes(static_cast<int64_t>(length)) +
                                 ", " + std::to_string(left - 2) + " follow");
      }
      if (!Take(block, tape_.substr(at + 2, length))) return false;
      at += 2 + length;
    }
    return true;
  }

  // Notes the problem; always false, for the caller to return.
  bool Refuse(int block, std::string words) {
    reading_.problem_block = block;
    reading_.problem = std::move(words);
    return false;
  }

  // One whole block: its flag, payload and checksum. False once it refuses.
  bool Take(int block, std::string_view body) {
    const uint8_t flag = static_cast<uint8_t>(body.front());
    const std::string_view payload = body.substr(1, body.size() - 2);
    uint8_t sum = 0;
    for (const char byte : body.substr(0, body.size() - 1)) sum ^= static_cast<uint8_t>(byte);
    const uint8_t stored = static_cast<uint8_t>(body.back());
    if (sum != stored) {
      return Refuse(block, "checksum does not hold (the block stores " + HexByte(stored) +
                               ", its bytes give " + HexByte(sum) + ")");
    }
    if (flag == kHeaderFlag) return TakeHeader(block, body.size(), payload);
    if (flag == kDataFlag) return TakeData(block, payload);
    return Refuse(
        block, "flag " + HexByte(flag) + " is neither a header's (0x00) nor a data block's (0xFF)");
  }

  bool TakeHeader(int block, size_t length, std::string_view payload) {
    if (pending_) return Refuse(pending_->block, "header with no data block after it");
    if (length != static_cast<size_t>(kHeaderBlockLength)) {
      return Refuse(block, "header block of " + Bytes(static_cast<int64_t>(length)) +
                               " (a header block has " + std::to_string(kHeaderBlockLength) + ")");
    }
    pending_ = PendingHeader{block, payload};
    return true;
  }

  bool TakeData(int block, std::string_view payload) {
    if (!pending_) return Refuse(block, "data block with no header before it");
    const std::string_view header = pending_->payload;
    const int declared = WordAt(header, kDataLengthAt);
    if (payload.size() != static_cast<size_t>(declared)) {
      return Refuse(block, "data block of " + Bytes(static_cast<int64_t>(payload.size())) +
                               " where its header (block " + std::to_string(pending_->block) +
                               ") says " + std::to_string(declared));
    }
    TapeFile file;
    file.header_block = pending_->block;
    file.type = static_cast<uint8_t>(header[kTypeAt]);
    file.name = std::string(header.substr(kNameAt, kTapeNameLength));
    file.parameter1 = WordAt(header, kParameter1At);
    file.parameter2 = WordAt(header, kParameter2At);
    file.data = std::string(payload);
    reading_.files.push_back(std::move(file));
    pending_.reset();
    return true;
  }

  std::string_view tape_;
  TapeReading reading_;
  std::optional<PendingHeader> pending_;
};

}  // namespace

TapeReading ReadTapeFiles(std::string_view tape) { return Reader(tape).Read(); }

}  // namespace kestrel

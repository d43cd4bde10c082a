/*
 * Walks a .tap image block by block and pairs each header block with the data block after it,
 * collecting each finished pair as a file. ReadBlocks cuts out each block using its length prefix
 * and hands the body to Take. Take checks the checksum, then sends the block by its flag to
 * TakeHeader or TakeData. A header waits in pending_ until its data block arrives. The first
 * refusal records its block number and stops the walk, and the files already completed are kept.
 */
#include "tape/tape_reader.h"

#include <cstdint>
#include <optional>

#include "tape/tape_block.h"
#include "words/hex_digits.h"
#include "words/plural.h"

namespace kestrel {
namespace {

std::string HexByte(uint8_t value) { return "0x" + HexDigits(value); }

std::string Bytes(int64_t count) { return Plural(count, "byte", "bytes"); }

// A header block read, waiting for its data block.
struct PendingHeader {
  int block;
  TapeHeader header;
};

class Reader {
 public:
  explicit Reader(std::string_view tape) : tape_(tape) {}

  TapeReading Read() && {
    // A leftover pending header is reported only when every block read cleanly, so an earlier
    // refusal is never overwritten.
    if (ReadBlocks() && pending_) Refuse(pending_->block, "header with no data block after it");
    return std::move(reading_);
  }

 private:
  // Reads block after block to the tape's end; false once one refuses.
  bool ReadBlocks() {
    size_t at = 0;
    // Block numbers count from 1, as problem_block does; the loop ends only when the blocks
    // exactly use up the tape.
    for (int block = 1; at < tape_.size(); ++block) {
      const size_t left = tape_.size() - at;
      if (left < tape_block::kLengthSize) {
        return Refuse(block, "cut short: 1 byte where a block's length should be");
      }
      const size_t length = static_cast<size_t>(BlockLengthAt(tape_, at));
      // A body must hold at least the flag and the checksum, so a length of 2 is a block with an
      // empty payload.
      if (length < 2) {
        return Refuse(block, "length " + std::to_string(length) +
                                 " leaves no room for a flag and a checksum");
      }
      // Comparing against the bytes left after the prefix, rather than adding length to at, cannot
      // overflow; left is at least the prefix size here.
      if (length > left - tape_block::kLengthSize) {
        return Refuse(block, "cut short: its length says " + Bytes(static_cast<int64_t>(length)) +
                                 ", " + std::to_string(left - tape_block::kLengthSize) + " follow");
      }
      if (!Take(block, tape_.substr(at + tape_block::kLengthSize, length))) return false;
      at += tape_block::kLengthSize + length;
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
    const BlockBody read = ReadBlockBody(body);
    if (read.checksum != read.stored_checksum) {
      return Refuse(block, "checksum does not hold (the block stores " +
                               HexByte(read.stored_checksum) + ", its bytes give " +
                               HexByte(read.checksum) + ")");
    }
    // A checksum mismatch refuses the block before its flag is looked at.
    if (read.flag == tape_block::kHeaderFlag) return TakeHeader(block, body.size(), read.payload);
    if (read.flag == tape_block::kDataFlag) return TakeData(block, read.payload);
    return Refuse(block, "flag " + HexByte(read.flag) +
                             " is neither a header's (0x00) nor a data block's (0xFF)");
  }

  bool TakeHeader(int block, size_t length, std::string_view payload) {
    // A second header while one is still waiting is blamed on the earlier header's block, not on
    // this one.
    if (pending_) return Refuse(pending_->block, "header with no data block after it");
    // length is the whole body, flag and checksum included, so it is compared with the full header
    // block length, not the payload size.
    if (length != static_cast<size_t>(tape_block::kHeaderBlockLength)) {
      return Refuse(block, "header block of " + Bytes(static_cast<int64_t>(length)) +
                               " (a header block has " +
                               std::to_string(tape_block::kHeaderBlockLength) + ")");
    }
    pending_ = PendingHeader{block, ReadHeader(payload)};
    return true;
  }

  bool TakeData(int block, std::string_view payload) {
    if (!pending_) return Refuse(block, "data block with no header before it");
    const TapeHeader& header = pending_->header;
    const int declared = header.data_length;
    if (payload.size() != static_cast<size_t>(declared)) {
      return Refuse(block, "data block of " + Bytes(static_cast<int64_t>(payload.size())) +
                               " where its header (block " + std::to_string(pending_->block) +
                               ") says " + std::to_string(declared));
    }
    TapeFile file;
    file.header_block = pending_->block;
    file.type = header.type;
    file.name = header.name;
    file.parameter1 = header.parameter1;
    file.parameter2 = header.parameter2;
    file.data = std::string(payload);
    reading_.files.push_back(std::move(file));
    // Clearing the pending header makes the next data block need a header of its own, so two data
    // blocks in a row refuse the second.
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

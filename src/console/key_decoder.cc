#include "console/key_decoder.h"

#include <cstdint>

namespace kestrel {
namespace {

constexpr uint8_t kEsc = 27;
// Longest escape sequence waited for; anything longer is cut off as an unknown
// key, so that a stream of junk cannot grow the queue without end.
constexpr size_t kMaxSequence = 32;

Key ByteKey(uint8_t byte) { return Key{Key::Kind::kByte, byte}; }
Key KindKey(Key::Kind kind) { return Key{kind, 0}; }

bool IsParameterOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) { bytes_.append(bytes); }

void KeyDecoder::Consume(size_t count) {
  head_ += count;
  if (head_ == bytes_.size()) {
    bytes_.clear();
    head_ = 0;
  }
}

bool KeyDecoder::BreakQueued() const { return bytes_.find('\x03', head_) != std::string::npos; }

Key KeyDecoder::TakeSingleByte() {
  const uint8_t b = static_cast<uint8_t>(bytes_[head_]);
  if (b >= 0x80) {
    // A UTF-8 character is one key, whether its bytes come in one read or
    // several; the line editor takes only single-byte characters.
    Consume(1);
    continuation_bytes_due_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    return KindKey(Key::Kind::kOther);
  }
  Consume(1);
  switch (b) {
    case 0:
      return KindKey(Key::Kind::kOther);  // Ctrl+Space: no character
    case 3:
      return KindKey(Key::Kind::kBreak);
    case 10:
    case 13:
      return ByteKey(13);
    case 127:
      return ByteKey(8);
    default:
      return ByteKey(b);
  }
}

std::optional<Key> KeyDecoder::Next() {
  while (continuation_bytes_due_ > 0 && head_ < bytes_.size()) {
    if ((static_cast<uint8_t>(bytes_[head_]) & 0xC0) != 0x80) {
      continuation_bytes_due_ = 0;  // cut short: the byte is a key of its own
      break;
    }
    Consume(1);
    --continuation_bytes_due_;
  }
  const size_t available = bytes_.size() - head_;
  if (available == 0) return std::nullopt;
  if (static_cast<uint8_t>(bytes_[head_]) != kEsc) return TakeSingleByte();
  if (available == 1) return std::nullopt;  // ESC alone so far

  const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes_[head_ + i]); };
  const uint8_t introducer = at(1);
  if (introducer == '[' || introducer == 'O') {
    size_t i = 2;
    // The Linux console sends F1..F5 as ESC [ [ letter; any other byte there
    // is a key of its own, so that Ctrl+C or Enter is never swallowed.
    if (introducer == '[' && i < available && at(i) == '[') {
      if (i + 1 == available) return std::nullopt;
      Consume(IsFinal(at(i + 1)) ? i + 2 : i + 1);
      return KindKey(Key::Kind::kOther);
    }
    while (i < available && i < kMaxSequence && IsParameterOrIntermediate(at(i))) ++i;
    if (i == kMaxSequence) {
      Consume(i);
      return KindKey(Key::Kind::kOther);
    }
    if (i == available) return std::nullopt;
    if (!IsFinal(at(i))) {
      // Broken off by a byte that cannot be part of it: the sequence so far
      // is an unknown key and that byte starts the next one.
      Consume(i);
      return KindKey(Key::Kind::kOther);
    }
    const bool left = i == 2 && at(i) == 'D';
    Consume(i + 1);
    return KindKey(left ? Key::Kind::kLeft : Key::Kind::kOther);
  }
  if (introducer >= 0x20 && introducer <= 0x7E) {
    Consume(2);  // Alt with a character
    return KindKey(Key::Kind::kOther);
  }
  // ESC followed by a control byte (another ESC, Enter...): the Esc key, and
  // the byte after it is a key of its own.
  Consume(1);
  return ByteKey(kEsc);
}

std::optional<Key> KeyDecoder::FinishSequence() {
  if (std::optional<Key> key = Next()) return key;
  const size_t available = bytes_.size() - head_;
  if (available == 0) return std::nullopt;
  Consume(available);
  return available == 1 ? ByteKey(kEsc) : KindKey(Key::Kind::kOther);
}

}  // namespace kestrel

#include "console/pipe_keyboard.h"

#include "platform/read_some.h"

namespace kestrel {
namespace {

constexpr Key kEnter{Key::Kind::kByte, 13};

}  // namespace

void PipeKeyboard::Refill() {
  position_ = 0;
  size_ = 0;
  while (!input_ended_) {
    const std::ptrdiff_t n = ReadSome(handle_, buffer_.data(), buffer_.size());
    if (n > 0) {
      size_ = static_cast<size_t>(n);
      return;
    }
    // A read error ends the input just as the end of the file does.
    input_ended_ = true;
  }
}

int PipeKeyboard::PeekByte() {
  if (position_ == size_) Refill();
  if (position_ == size_) return -1;
  return buffer_[position_];
}

Key PipeKeyboard::ReadKey() {
  for (;;) {
    const int byte = PeekByte();
    if (byte < 0) {
      if (line_open_) {
        line_open_ = false;
        return kEnter;
      }
      return Key{Key::Kind::kEnd, 0};
    }
    ++position_;
    // "\r\n" is one line end: the "\r" goes, the "\n" gives Enter.
    if (byte == '\r' && PeekByte() == '\n') continue;
    if (byte == '\n' || byte == '\r') {
      line_open_ = false;
      return kEnter;
    }
    line_open_ = true;
    if (byte == 3) return Key{Key::Kind::kBreak, 0};
    return Key{Key::Kind::kByte, static_cast<uint8_t>(byte)};
  }
}

}  // namespace kestrel

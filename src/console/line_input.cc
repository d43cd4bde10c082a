/*
 * Reads one edited line from the console's keyboard and splits it into comma-separated items.
 * ReadLine echoes each key as it arrives, or the whole line after Enter when the keyboard hands
 * over whole lines. KeyboardLine then hands out items one at a time from a shared position.
 */
#include "console/line_input.h"

#include "console/program_end.h"

namespace kestrel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void KeyboardLine::SkipBlanks() {
  while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
}

void KeyboardLine::SkipBlanksAndComma() {
  SkipBlanks();
  if (position_ < text_.size() && text_[position_] == ',') ++position_;
}

std::string KeyboardLine::TakeTextItem() {
  SkipBlanks();
  if (position_ >= text_.size()) return std::string();
  if (text_[position_] == '"') {
    const size_t start = position_ + 1;
    size_t end = text_.find('"', start);
    if (end == std::string::npos) {
      // An unclosed quote runs to the end of the line.
      position_ = text_.size();
      return text_.substr(start);
    }
    position_ = end + 1;
    // After a quoted item, blanks and one comma are skipped, so "x" , y gives x and then y.
    SkipBlanksAndComma();
    return text_.substr(start, end - start);
  }
  size_t end = text_.find(',', position_);
  if (end == std::string::npos) end = text_.size();
  std::string item = text_.substr(position_, end - position_);
  // Past a comma the position moves beyond it; at the line's end it stays put, so later calls give
  // the empty text. For example, a ,b gives "a " and then b.
  position_ = end < text_.size() ? end + 1 : end;
  return item;
}

KeyboardLine ReadLine(Console& console, std::string_view prompt) {
  Screen& screen = console.screen();
  Keyboard& keyboard = console.keyboard();
  screen.Put(prompt);
  const bool echo_each_key = !keyboard.LineAtATime();
  std::string line;
  auto erase_last = [&] {
    if (line.empty()) return;
    line.pop_back();
    if (echo_each_key) {
      screen.CursorLeft();
      screen.ShowGlyph(' ');
      screen.CursorLeft();
    }
  };
  for (;;) {
    console.Present();
    const Key key = keyboard.ReadKey();
    switch (key.kind) {
      case Key::Kind::kBreak:
      case Key::Kind::kEnd:
        EndProgram();
      // The Left arrow erases the last character just as Backspace does.
      case Key::Kind::kLeft:
        erase_last();
        continue;
      case Key::Kind::kOther:
        continue;
      case Key::Kind::kByte:
        break;
    }
    const uint8_t byte = key.byte;
    if (byte == 13) break;
    // Byte 8 or 127 erases one character and Esc (27) erases the whole line. Only printable bytes
    // 32..126 are added, and only while the line holds fewer than kLineCapacity (255) characters.
    if (byte == 8 || byte == 127) {
      erase_last();
    } else if (byte == 27) {
      while (!line.empty()) erase_last();
    } else if (byte >= 32 && byte <= 126 && line.size() < kLineCapacity) {
      line.push_back(static_cast<char>(byte));
      if (echo_each_key) screen.ShowGlyph(byte);
    }
  }
  // Piped input echoes the finished line in one go, so the transcript shows what was read.
  if (!echo_each_key) {
    for (char c : line) screen.ShowGlyph(static_cast<uint8_t>(c));
  }
  screen.LineEnd();
  console.Present();
  return KeyboardLine(std::move(line));
}

}  // namespace kestrel

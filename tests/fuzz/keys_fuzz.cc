// A libFuzzer target over the keyboard: the decoding of the bytes a terminal
// in raw mode sends into keys, the piped keyboard's reading of lines, and the
// line input with its editing keys on the screen, over any byte sequence.
//
// Input: the first byte chooses the prompt (its low two bits) and the row on
// which each line starts (the rest, modulo 24); the second the column (modulo
// 80); the third seeds the split of the rest into the pieces in which the
// terminal hands the bytes over, and the pauses after pieces in which a
// started escape sequence is given up waiting for. The other bytes are typed.
//
// Besides crashes, sanitizer reports and hangs, a run is a finding (abort)
// when
//   - the decoder gives other keys for the bytes handed over in pieces than
//     for all of them at once; gives a byte key that no byte stands for (0, 3,
//     10, 127 or above 126); gives more keys than bytes, or not one Ctrl+Break
//     for every byte 3; keeps bytes queued once it is told none are coming;
//     or, for bytes without ESC or bytes from 128 up, gives anything but one
//     key per byte;
//   - the piped keyboard gives other keys than its lines say: "\n", "\r\n"
//     and "\r" are Enter, byte 3 Ctrl+Break, an unfinished last line is ended,
//     then the input ends for good;
//   - a typed line is not what its keys make it (printable characters up to
//     255, Backspace and Left remove the last, Esc clears, Enter ends,
//     Ctrl+Break and the end of input end the program), whether keys are
//     shown as typed or the line once it is complete;
//   - the screen then shows anything but the prompt and the line from where
//     the line started (moved up as rows scrolled), or leaves the cursor
//     anywhere but at the start of a row;
//   - the line's first item is not what the reading of an item says (a
//     quoted text, or the text up to a comma, after blanks), or reading items
//     does not come to the end of the line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/pipe_keyboard.h"
#include "console/program_end.h"
#include "console/screen.h"

namespace kestrel {
namespace {

constexpr size_t kOptionBytes = 3;
// Bytes beyond this are not typed: the piped keyboard's input is written to
// a pipe whole before it is read, and must fit in the pipe.
constexpr size_t kMostTyped = 60000;
constexpr int kScreensChecked = 4;

constexpr std::string_view kPrompts[] = {
    "", " press a key", "name microdrive cartridge? (name only,no extention)", "?"};

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "keys_fuzz: %s\n", what.c_str());
  std::abort();
}

void Check(bool holds, const char* what) {
  if (!holds) Finding(what);
}

bool SameKey(const Key& a, const Key& b) {
  return a.kind == b.kind && (a.kind != Key::Kind::kByte || a.byte == b.byte);
}

bool SameKeys(const std::vector<Key>& a, const std::vector<Key>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameKey(a[i], b[i])) return false;
  }
  return true;
}

constexpr Key ByteKey(uint8_t byte) { return Key{Key::Kind::kByte, byte}; }
constexpr Key KindKey(Key::Kind kind) { return Key{kind, 0}; }

// Where the typed bytes are cut into the pieces a terminal hands over, and
// after which pieces the reader stops waiting for the rest of a sequence: a
// small generator seeded by the input, so that every run of an input cuts it
// the same way.
class Pieces {
 public:
  Pieces(uint8_t seed, size_t total) {
    uint32_t state = 0x9E3779B9u ^ seed;
    auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    for (size_t at = 0; at < total;) {
      const uint32_t draw = next();
      // Mostly a few bytes, as keys come; now and then a long run, as pasted.
      const size_t size = (draw & 7) == 0 ? 1 + draw % 300 : 1 + (draw >> 3) % 6;
      ends_.push_back(std::min(total, at + size));
      pauses_.push_back((draw >> 12) % 3 == 0);
      at = ends_.back();
    }
  }
  size_t count() const { return ends_.size(); }
  size_t end(size_t i) const { return ends_[i]; }
  bool pause_after(size_t i) const { return pauses_[i]; }

 private:
  std::vector<size_t> ends_;
  std::vector<bool> pauses_;
};

// Keys left once no more bytes are coming.
void FinishDecoding(KeyDecoder& decoder, std::vector<Key>& keys) {
  for (;;) {
    std::optional<Key> key = decoder.Next();
    if (!key) key = decoder.FinishSequence();
    if (!key) break;
    keys.push_back(*key);
  }
  Check(!decoder.SequenceStarted() && !decoder.BreakQueued(),
        "bytes stay queued after the decoder was told none are coming");
}

std::vector<Key> DecodeAtOnce(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  std::vector<Key> keys;
  FinishDecoding(decoder, keys);
  return keys;
}

// As a terminal reader decodes: piece by piece, and after a pause in the
// middle of an escape sequence, with what has come of it.
std::vector<Key> DecodeInPieces(std::string_view bytes, const Pieces& pieces, bool pauses) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  size_t at = 0;
  for (size_t i = 0; i < pieces.count(); ++i) {
    decoder.Feed(bytes.substr(at, pieces.end(i) - at));
    at = pieces.end(i);
    while (std::optional<Key> key = decoder.Next()) keys.push_back(*key);
    if (pauses && pieces.pause_after(i) && decoder.SequenceStarted()) {
      const std::optional<Key> key = decoder.FinishSequence();
      Check(key.has_value(), "no key for a sequence given up waiting for");
      keys.push_back(*key);
    }
  }
  FinishDecoding(decoder, keys);
  return keys;
}

void CheckDecodedKeys(const std::vector<Key>& keys, std::string_view bytes) {
  Check(keys.size() <= bytes.size(), "more keys than bytes");
  size_t breaks = 0;
  for (const Key& key : keys) {
    if (key.kind == Key::Kind::kBreak) ++breaks;
    Check(key.kind != Key::Kind::kEnd, "the decoder gave the end of input");
    if (key.kind != Key::Kind::kByte) continue;
    Check(key.byte != 0 && key.byte != 3 && key.byte != 10 && key.byte < 127,
          "a byte key that no byte stands for");
  }
  size_t threes = 0;
  bool plain = true;
  for (const char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte == 3) ++threes;
    if (byte == 27 || byte >= 128) plain = false;
  }
  Check(breaks == threes, "not one Ctrl+Break for every byte 3");
  if (!plain) return;
  Check(keys.size() == bytes.size(), "bytes without escapes did not give a key each");
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    Key expected = ByteKey(byte);
    if (byte == 0) expected = KindKey(Key::Kind::kOther);
    if (byte == 3) expected = KindKey(Key::Kind::kBreak);
    if (byte == 10) expected = ByteKey(13);
    if (byte == 127) expected = ByteKey(8);
    Check(SameKey(keys[i], expected), "a byte without escapes gave another key");
  }
}

// The keys of piped input as its lines say.
std::vector<Key> PipedKeysOf(std::string_view bytes, size_t wanted) {
  std::vector<Key> keys;
  bool line_open = false;
  for (size_t i = 0; i < bytes.size() && keys.size() < wanted; ++i) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (byte == '\n' || byte == '\r') {
      keys.push_back(ByteKey(13));
      line_open = false;
      continue;
    }
    line_open = true;
    keys.push_back(byte == 3 ? KindKey(Key::Kind::kBreak) : ByteKey(byte));
  }
  if (line_open) keys.push_back(ByteKey(13));
  while (keys.size() < wanted) keys.push_back(KindKey(Key::Kind::kEnd));
  keys.resize(wanted);
  return keys;
}

// The terminal's keyboard as TerminalKeyboard reads it, over the typed bytes:
// a piece is read when no key is left, a pause gives up a started sequence,
// and after the last piece the input ends.
class TerminalLikeKeyboard : public Keyboard {
 public:
  TerminalLikeKeyboard(std::string_view bytes, const Pieces& pieces)
      : bytes_(bytes), pieces_(pieces) {}

  Key ReadKey() override {
    for (;;) {
      if (std::optional<Key> key = decoder_.Next()) return *key;
      if (next_piece_ == pieces_.count()) {
        if (std::optional<Key> key = decoder_.FinishSequence()) return *key;
        return KindKey(Key::Kind::kEnd);
      }
      if (decoder_.SequenceStarted() && next_piece_ > 0 && pieces_.pause_after(next_piece_ - 1)) {
        return *decoder_.FinishSequence();
      }
      const size_t from = next_piece_ == 0 ? 0 : pieces_.end(next_piece_ - 1);
      decoder_.Feed(bytes_.substr(from, pieces_.end(next_piece_) - from));
      ++next_piece_;
    }
  }

 private:
  std::string_view bytes_;
  const Pieces& pieces_;
  KeyDecoder decoder_;
  size_t next_piece_ = 0;
};

// Hands on another keyboard's keys and keeps them.
class RecordingKeyboard : public Keyboard {
 public:
  explicit RecordingKeyboard(Keyboard& keyboard) : keyboard_(keyboard) {}
  Key ReadKey() override {
    keys_.push_back(keyboard_.ReadKey());
    return keys_.back();
  }
  bool LineAtATime() const override { return keyboard_.LineAtATime(); }
  const std::vector<Key>& keys() const { return keys_; }

 private:
  Keyboard& keyboard_;
  std::vector<Key> keys_;
};

// The line the keys from `first` on make, and where its keys end; nothing
// when Ctrl+Break or the end of input comes first.
std::optional<std::string> EditedLine(const std::vector<Key>& keys, size_t first, size_t* end) {
  std::string line;
  for (size_t i = first; i < keys.size(); ++i) {
    const Key& key = keys[i];
    *end = i + 1;
    if (key.kind == Key::Kind::kBreak || key.kind == Key::Kind::kEnd) return std::nullopt;
    if (key.kind == Key::Kind::kOther) continue;
    if (key.kind == Key::Kind::kLeft || key.byte == 8 || key.byte == 127) {
      if (!line.empty()) line.pop_back();
    } else if (key.byte == 13) {
      return line;
    } else if (key.byte == 27) {
      line.clear();
    } else if (key.byte >= 32 && key.byte <= 126 && line.size() < kLineCapacity) {
      line.push_back(static_cast<char>(key.byte));
    }
  }
  *end = keys.size();
  return std::nullopt;
}

// Blanks, then the prompt and the line from where the line started, moved
// up by the rows that scrolled, then blanks; the cursor at a row's start.
// The cursor ends on the row after the line's end, so that row tells how
// many rows scrolled.
void CheckScreen(const Screen& screen, int row, int column, std::string_view prompt,
                 const std::string& line) {
  Check(screen.column() == 0, "the cursor is not at a row's start after a line");
  const std::string text = std::string(prompt) + line;
  const int unscrolled_start = row * Screen::kWidth + column;
  const int scrolled =
      (unscrolled_start + static_cast<int>(text.size())) / Screen::kWidth + 1 - screen.row();
  const int start = unscrolled_start - scrolled * Screen::kWidth;
  const int end = start + static_cast<int>(text.size());
  Check(scrolled >= 0 && start >= 0, "the cursor ended above the line's end");
  for (int r = 0; r < Screen::kHeight; ++r) {
    std::string expected(Screen::kWidth, ' ');
    const int row_start = r * Screen::kWidth;
    for (int at = std::max(start, row_start); at < std::min(end, row_start + Screen::kWidth);
         ++at) {
      expected[static_cast<size_t>(at - row_start)] = text[static_cast<size_t>(at - start)];
    }
    if (screen.RowText(r) != expected) {
      Finding("the screen shows other than the prompt and the line typed: \"" + line + "\"");
    }
  }
}

// The first item as the reading of a line takes it.
std::string FirstItemOf(const std::string& line) {
  size_t at = line.find_first_not_of(" \t\n");
  if (at == std::string::npos) return "";
  if (line[at] == '"') {
    const size_t close = line.find('"', at + 1);
    return line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
  }
  return line.substr(at, line.find(',', at) - at);
}

void CheckItems(const std::string& line) {
  KeyboardLine first(line);
  Check(first.TakeTextItem() == FirstItemOf(line), "the first item is not the line's first");
  KeyboardLine items(line);
  size_t taken = 0;
  for (size_t i = 0; i <= line.size() + 1; ++i) taken += items.TakeTextItem().size();
  Check(taken <= line.size(), "items longer than their line");
  Check(items.TakeTextItem().empty(), "items do not come to the line's end");
}

// Reads lines until the program would end and checks each; the first lines
// are each read on a cleared screen from the same place, and the screen is
// checked after them (for every line, clearing and comparing whole screens
// would slow the run more than it finds).
void ReadLines(Keyboard& keyboard, std::string_view prompt, int row, int column) {
  RecordingKeyboard recording(keyboard);
  Screen screen;
  Console console(screen, recording);
  size_t first = 0;
  int lines = 0;
  for (;;) {
    const bool checked = ++lines <= kScreensChecked;
    if (checked) {
      screen.Clear();
      for (int r = 0; r < row; ++r) screen.LineEnd();
      for (int c = 0; c < column; ++c) screen.ShowGlyph(' ');
    }
    std::optional<std::string> line;
    try {
      line = ReadLine(console, prompt).text();
    } catch (const ProgramEnd&) {
    }
    size_t end = first;
    const std::optional<std::string> expected = EditedLine(recording.keys(), first, &end);
    Check(end == recording.keys().size(), "the line input read keys past its line's end");
    Check(line == expected, "the line typed is not what its keys make");
    if (!line) return;
    if (checked) CheckScreen(screen, row, column, prompt, *line);
    CheckItems(*line);
    first = end;
  }
}

// The piped keyboard over a pipe holding the typed bytes.
void ReadPipedLines(std::string_view typed, std::string_view prompt, int row, int column) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) Finding("cannot make a pipe");
  for (size_t done = 0; done < typed.size();) {
    const ssize_t n = ::write(fds[1], typed.data() + done, typed.size() - done);
    if (n <= 0) Finding("cannot fill the pipe");
    done += static_cast<size_t>(n);
  }
  ::close(fds[1]);
  PipeKeyboard pipe(fds[0]);
  RecordingKeyboard recording(pipe);
  ReadLines(recording, prompt, row, column);
  // Once the input has ended, it stays ended.
  for (int i = 0; i < 3; ++i) recording.ReadKey();
  ::close(fds[0]);
  Check(SameKeys(recording.keys(), PipedKeysOf(typed, recording.keys().size())),
        "the piped keyboard gave other keys than its lines say");
}

void RunOnce(const uint8_t* data, size_t size) {
  if (size < kOptionBytes) return;
  const std::string_view prompt = kPrompts[data[0] & 3];
  const int row = (data[0] >> 2) % 24;
  const int column = data[1] % Screen::kWidth;
  const std::string_view typed(reinterpret_cast<const char*>(data) + kOptionBytes,
                               std::min(size - kOptionBytes, kMostTyped));
  const Pieces pieces(data[2], typed.size());

  const std::vector<Key> at_once = DecodeAtOnce(typed);
  CheckDecodedKeys(at_once, typed);
  Check(SameKeys(DecodeInPieces(typed, pieces, false), at_once),
        "bytes handed over in pieces gave other keys than all at once");
  CheckDecodedKeys(DecodeInPieces(typed, pieces, true), typed);

  TerminalLikeKeyboard terminal(typed, pieces);
  ReadLines(terminal, prompt, row, column);
  ReadPipedLines(typed, prompt, row, column);
}

}  // namespace
}  // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrel::RunOnce(data, size);
  return 0;
}

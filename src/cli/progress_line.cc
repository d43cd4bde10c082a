#include "cli/progress_line.h"

#include "platform/write_all.h"

namespace kestrel {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

void Show(StandardStream stream, std::string_view bytes) {
  // A display that cannot be shown is no failure.
  WriteAllBytes(StandardHandle(stream), bytes.data(), bytes.size());
}

}  // namespace

ProgressLine::ProgressLine(StandardStream stream, std::string verb, int total)
    : stream_(stream),
      shown_on_terminal_(IsTerminal(stream)),
      verb_(std::move(verb)),
      total_(total) {
  const int columns = shown_on_terminal_ ? TerminalColumns(stream) : 0;
  if (columns > 0) columns_ = columns;
}

void ProgressLine::Update(int done, std::string_view name) {
  if (!shown_on_terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && done < total_ && now - last_draw_ < kRedrawInterval) return;
  last_draw_ = now;
  std::string line = verb_ + " " + std::to_string(done) + "/" + std::to_string(total_) + " ";
  // The whole line fits the row, so that the carriage return goes back to
  // its start; bytes of the name that are not printable are left out.
  for (const char c : name) {
    if (c >= 0x20 && c <= 0x7E) line.push_back(c);
  }
  const size_t width = static_cast<size_t>(columns_ > 1 ? columns_ - 1 : 1);
  if (line.size() > width) line.resize(width);
  Show(stream_, "\r" + line + "\x1b[K");
  drawn_ = true;
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  Show(stream_, "\r\x1b[K");
  drawn_ = false;
}

}  // namespace kestrel

#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kestrel {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;  // a display that cannot be shown is no failure
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

ProgressLine::ProgressLine(int fd, std::string verb, int total)
    : fd_(fd), shown_on_terminal_(::isatty(fd) != 0), verb_(std::move(verb)), total_(total) {
  winsize size = {};
  if (shown_on_terminal_ && ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns_ = size.ws_col;
  }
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
  WriteAll(fd_, "\r" + line + "\x1b[K");
  drawn_ = true;
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  WriteAll(fd_, "\r\x1b[K");
  drawn_ = false;
}

}  // namespace kestrel

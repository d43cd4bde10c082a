#include "console/transcript.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "console/cp437.h"
#include "platform/write_all.h"

namespace kestrel {
namespace {

// Writes with SIGPIPE held back, so that a reader closing the pipe turns into a
// failed write (EPIPE) rather than ending the program. A SIGPIPE raised by the
// write is taken off the pending set before the mask is put back.
bool WriteAllWithoutSigpipe(int fd, std::string_view bytes) {
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t old_mask;
  const bool masked = pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask) == 0;

  const bool ok = WriteAllBytes(fd, bytes.data(), bytes.size());

  if (masked) {
    if (!ok && errno == EPIPE && !already_pending) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  }
  return ok;
}

}  // namespace

TranscriptWriter::TranscriptWriter(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

TranscriptWriter::~TranscriptWriter() { Flush(); }

void TranscriptWriter::OnGlyph(uint8_t byte) { Append(Cp437Glyph(byte)); }

void TranscriptWriter::OnLineBreak() { Append("\n"); }

void TranscriptWriter::OnClear() { Append("\f"); }

void TranscriptWriter::Append(std::string_view text) {
  if (failed_) return;
  buffer_.append(text);
  if (buffer_.size() >= kBufferSize) Flush();
}

void TranscriptWriter::Flush() {
  if (!failed_ && !buffer_.empty()) failed_ = !WriteAllWithoutSigpipe(fd_, buffer_);
  buffer_.clear();
}

}  // namespace kestrel

// The plain transcript of the screen, written when standard output is not a
// terminal: the glyphs shown, a line break for every line end or wrap and a
// form feed for every clear, with no escape codes.
#ifndef KESTREL_CONSOLE_TRANSCRIPT_H_
#define KESTREL_CONSOLE_TRANSCRIPT_H_

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "platform/native_handle.h"

namespace kestrel {

// Observes the screen and writes what it shows to an open file (standard
// output) through a buffer. Writing never stops the program: once the file
// fails (a closed pipe, a full disk) the rest of the transcript is dropped.
//
// As a presenter, Present() flushes the buffer, so that whatever reads the
// transcript sees everything shown before the program waits for a key.
class TranscriptWriter : public ScreenObserver, public ScreenPresenter {
 public:
  explicit TranscriptWriter(NativeHandle handle);
  ~TranscriptWriter() override;
  TranscriptWriter(const TranscriptWriter&) = delete;
  TranscriptWriter& operator=(const TranscriptWriter&) = delete;

  void OnGlyph(uint8_t byte) override;
  void OnLineBreak() override;
  void OnClear() override;
  void OnBell() override {}

  void Present(const Screen&) override { Flush(); }

  // Writes out everything buffered.
  void Flush();

 private:
  static constexpr size_t kBufferSize = 4096;

  void Append(std::string_view text);

  NativeHandle handle_;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace kestrel

#endif  // KESTREL_CONSOLE_TRANSCRIPT_H_

/*
 * Collects the text of screen events in a buffer and writes it out once 4096 bytes have gathered,
 * on Present and on destruction.
 */
#include "console/transcript.h"

#include "console/cp437.h"
#include "platform/write_all.h"

namespace kestrel {

TranscriptWriter::TranscriptWriter(NativeHandle handle) : handle_(handle) {
  buffer_.reserve(kBufferSize);
}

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
  // Once a write fails, failed_ stays set, so later text is dropped and the buffer never grows
  // again.
  if (!failed_ && !buffer_.empty()) failed_ = !WriteAllToReader(handle_, buffer_);
  buffer_.clear();
}

}  // namespace kestrel

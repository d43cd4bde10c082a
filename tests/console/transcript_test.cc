#include "console/transcript.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "console/screen.h"
#include "support/pipe_fixture.h"

namespace kestrel {
namespace {

// The transcript is written to a pipe whose read end is drained without
// waiting.
class TranscriptTest : public testing::PipeFixture {};

TEST_F(TranscriptTest, WritesWhatTheScreenShows) {
  {
    TranscriptWriter writer(fds_[1]);
    Screen screen;
    screen.SetObserver(&writer);
    screen.Clear();
    screen.Put("AB");
    screen.LineEnd();
    screen.Put(std::string(80, 'x'));  // the wrap at column 80 is a line break
    screen.Put("\007C\xC9\x01");       // bell: nothing; box corner and face as UTF-8
    screen.ShowGlyph(0x0D);            // a control byte shown as its glyph
    screen.ShowGlyph(0);
    screen.Put(12);  // form feed clears
    screen.Put("\tZ");
  }
  EXPECT_EQ(Drain(), "\fAB\n" + std::string(80, 'x') + "\nC╔☺♪ \f        Z");
}

TEST_F(TranscriptTest, PresentMakesEverythingShownSoFarReadable) {
  TranscriptWriter writer(fds_[1]);
  Screen screen;
  screen.SetObserver(&writer);
  screen.Put("Choice? ");
  writer.Present(screen);
  EXPECT_EQ(Drain(), "Choice? ");
  screen.Put("y");
  writer.Present(screen);
  EXPECT_EQ(Drain(), "y");
}

TEST_F(TranscriptTest, LongOutputArrivesWholeAndInOrder) {
  // Far more than the buffer holds, with multi-byte glyphs across its edges.
  std::string expected;
  {
    TranscriptWriter writer(fds_[1]);
    for (int i = 0; i < 30000; ++i) {
      if (i % 27 == 26) {
        writer.OnGlyph(0xC9);
        expected += "╔";
      } else {
        writer.OnGlyph(static_cast<uint8_t>('A' + i % 27));
        expected += static_cast<char>('A' + i % 27);
      }
      if (i % 100 == 99) {
        writer.OnLineBreak();
        expected += '\n';
      }
    }
  }
  EXPECT_EQ(Drain(), expected);
}

TEST_F(TranscriptTest, AClosedReaderDoesNotStopTheProgram) {
  close(fds_[0]);
  fds_[0] = -1;
  sigset_t before;
  sigprocmask(SIG_SETMASK, nullptr, &before);
  {
    TranscriptWriter writer(fds_[1]);
    for (int i = 0; i < 10000; ++i) writer.OnGlyph('x');  // several failing flushes
    Screen screen;
    writer.Present(screen);
  }
  // Still running; SIGPIPE was neither left pending nor left blocked.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  sigset_t after;
  sigprocmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGPIPE), sigismember(&before, SIGPIPE));
}

TEST(TranscriptWriterTest, ABadDescriptorIsIgnored) {
  TranscriptWriter writer(-1);
  writer.OnGlyph('x');
  writer.Flush();
  writer.OnGlyph('y');
}

}  // namespace
}  // namespace kestrel

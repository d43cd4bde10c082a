/*
 * Makes a fresh pipe for each test and sets its read end not to block, so Drain returns at once
 * with whatever has arrived so far.
 */
#include "support/pipe_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include "support/test_support.h"

namespace kestrel::testing {

void PipeFixture::SetUp() {
  ASSERT_EQ(::pipe(fds_), 0);
  // With O_NONBLOCK, ReadAll ends on EAGAIN instead of waiting for the write end to close.
  ASSERT_EQ(::fcntl(fds_[0], F_SETFL, O_NONBLOCK), 0);
}

void PipeFixture::TearDown() {
  if (fds_[0] >= 0) ::close(fds_[0]);
  ::close(fds_[1]);
}

std::string PipeFixture::Drain() { return ReadAll(fds_[0]); }

}  // namespace kestrel::testing

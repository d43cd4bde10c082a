// A test fixture with a pipe whose read end is drained without waiting: the
// code under test writes to `fds_[1]`, the test reads what arrived so far.
#ifndef KESTREL_TESTS_SUPPORT_PIPE_FIXTURE_H_
#define KESTREL_TESTS_SUPPORT_PIPE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

namespace kestrel::testing {

class PipeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // Closes both ends; a test that closed the read end itself sets fds_[0]
  // to -1.
  void TearDown() override;
  // Everything written to the pipe and not yet read.
  std::string Drain();

  int fds_[2] = {-1, -1};
};

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_PIPE_FIXTURE_H_

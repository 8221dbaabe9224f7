// A run inside the test's process reaches the system only through the platform it is given: the
// test process keeps its signal dispositions and its standard handles, whatever the real
// process would make of them at the start of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "in_process/in_process_run.h"

namespace pixpage::testing {
namespace {

TEST(OwnProcess, AnInProcessRunLeavesTheTestProcessAlone) {
  struct sigaction pipe_before {};
  struct sigaction size_before {};
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  ASSERT_EQ(::sigaction(SIGPIPE, &by_default, &pipe_before), 0);
  ASSERT_EQ(::sigaction(SIGXFSZ, &by_default, &size_before), 0);
  // Standard input closed: the real process would put the null device in its place.
  const int input = ::dup(STDIN_FILENO);
  ASSERT_GE(input, 0);
  ::close(STDIN_FILENO);

  MemoryFileSystem files;
  files.files["giffar.txt"].bytes = "a.gif\r\n";
  const InProcessResult result = run_in_process(files);

  const bool input_closed = ::fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF;
  ::dup2(input, STDIN_FILENO);
  ::close(input);
  struct sigaction pipe_after {};
  struct sigaction size_after {};
  ::sigaction(SIGPIPE, &pipe_before, &pipe_after);
  ::sigaction(SIGXFSZ, &size_before, &size_after);

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.process_prepared, 1) << "the run readies the process it is given";
  EXPECT_TRUE(input_closed) << "the run opened a standard handle of the test process";
  EXPECT_EQ(pipe_after.sa_handler, SIG_DFL) << "the run changed the test process's SIGPIPE";
  EXPECT_EQ(size_after.sa_handler, SIG_DFL) << "the run changed the test process's SIGXFSZ";
}

}  // namespace
}  // namespace pixpage::testing

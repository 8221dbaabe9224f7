// The time limit of the runs a test starts: a run that hangs fails its test with what it printed,
// and ends with everything it started, instead of holding the suite.
#include "harness/run_binary.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>

#include "harness/wait_until.h"

namespace pixpage::testing {
namespace {

using namespace std::chrono_literals;

// Whether the process `pid` has gone, or is a zombie that nothing will run again.
bool gone(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string number, name, state;
  return !(stat >> number >> name >> state) || state == "Z";
}

TEST(RunLimit, ARunThatHangsFailsItsTestWithWhatItPrinted) {
  TempDir dir;
  // A shell that tells the number of the program it leaves waiting behind it, and waits too.
  const std::vector<std::string> hanging{"/bin/sh", "-c", "sleep 600 & echo started $!; wait"};
  ::testing::TestPartResultArray failures;
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  {
    const ::testing::ScopedFakeTestPartResultReporter catching(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    result = run_in(dir.path(), hanging, 1s);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.signal, SIGKILL);
  ASSERT_EQ(failures.size(), 1);
  const std::string message = failures.GetTestPartResult(0).message();
  EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
  EXPECT_NE(message.find("/bin/sh -c sleep 600 & echo started $!; wait was still running after "
                         "1000 ms and was killed; it printed:\nstarted "),
            std::string::npos)
      << message;
  // What it left behind ended with it.
  ASSERT_TRUE(result.output.starts_with("started ")) << result.output;
  const std::string left_behind = result.output.substr(8, result.output.find('\n') - 8);
  EXPECT_TRUE(wait_until([&] { return gone(left_behind); })) << "sleep " << left_behind;
}

}  // namespace
}  // namespace pixpage::testing

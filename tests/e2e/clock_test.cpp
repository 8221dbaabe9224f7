// The footer's date from a clock far from today, set with libfaketime. The library takes the
// place of the C library's clock in a dynamically linked program only: the static tool asks
// the kernel itself, so the shared copy is run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "fault/fault_env.h"
#include "harness/child_process.h"
#include "harness/run_binary.h"
#include "support/plain_page.h"

namespace pixpage::testing {
namespace {

constexpr const char* kFaketimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
const std::string kList = "a.gif\r\nb.gif\r\n";
const std::string kOldPage = "the page of an earlier run";

TEST(Clock, DateFarFromTodayIsWrittenInFullOrReported) {
  const auto faketime = find_program("faketime");
  if (!faketime || ::access(kFaketimeLibrary, R_OK) != 0) {
    GTEST_SKIP() << "libfaketime and its faketime program are not installed (Debian's faketime)";
  }
  struct Case {
    std::vector<std::string> clock;      // what sets it: the faketime program or the library alone
    std::optional<platform::Date> date;  // none: the run reports the date it cannot write
  };
  const std::string library = "LD_PRELOAD=" + std::string{kFaketimeLibrary};
  const std::vector<Case> cases{
      {{faketime->string(), "9999-12-31 12:00:00"}, platform::Date{9999, 12, 31}},
      {{faketime->string(), "10000-01-01 12:00:00"}, platform::Date{10000, 1, 1}},
      {{faketime->string(), "12015-05-01 12:00:00"}, platform::Date{12015, 5, 1}},
      // Some two thousand million years on, beyond the years the C library counts; and an
      // offset that puts any year of this century before the year 0.
      {{"/usr/bin/env", library, "FAKETIME=+2200000000y"}, std::nullopt},
      {{"/usr/bin/env", library, "FAKETIME=-2100y"}, std::nullopt},
  };
  const std::string entries = plain_entry_block("a.gif") + plain_entry_block("b.gif");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock.back());
    TempDir dir;
    dir.write("giffar.txt", kList);
    dir.write("mygifs.htm", kOldPage);
    // A sanitized tool would refuse a library loaded before its own runtime.
    std::vector<std::string> argv{"/usr/bin/env", "ASAN_OPTIONS=verify_asan_link_order=0"};
    argv.insert(argv.end(), c.clock.begin(), c.clock.end());
    argv.push_back(PIXPAGE_SHARED_BINARY);
    const RunResult result = run_in(dir.path(), argv);
    if (!c.date) {
      EXPECT_EQ(result.output, report("Overflow", "0070"));
      EXPECT_EQ(result.exit_status, 6);
      EXPECT_EQ(dir.read("mygifs.htm"), entries);
    } else {
      EXPECT_EQ(result.output, "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n");
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(dir.read("mygifs.htm"), entries + plain_footer_block(*c.date));
    }
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

}  // namespace
}  // namespace pixpage::testing

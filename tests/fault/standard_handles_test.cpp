// Standard handles that are closed at start, where nothing can take their place: the working
// files must not take their numbers, or the closing message would be written into the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fault/fault_env.h"
#include "harness/run_binary.h"
#include "support/plain_page.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kList = "a.gif\r\nb.gif\r\n";

TEST(StandardHandles, ClosedHandlesWithoutADevNullAreNotTakenByTheFiles) {
  if (private_mount_prefix().empty()) {
    GTEST_SKIP() << "needs root or a user namespace to hide /dev in a private mount: "
                 << private_mount_refusal();
  }
  const std::string entries = plain_entry_block("a.gif") + plain_entry_block("b.gif");
  // Of any day: only its length counts.
  const std::string footer = plain_footer_block({2001, 3, 5});
  for (const std::string closed : {"0<&- 1>&-", "1>&-", "0<&- 1>&- 2>&-"}) {
    SCOPED_TRACE(closed);
    TempDir dir;
    dir.write("giffar.txt", kList);
    // An empty /dev: nothing can be opened in place of the closed handles.
    std::vector<std::string> argv = private_mount_prefix();
    argv.insert(argv.end(), {"/bin/sh", "-c",
                             "mount -t tmpfs -o size=16k tmpfs /dev || exit 99; "
                             "test ! -e /dev/null || exit 98; \"$1\" " +
                                 closed + "; echo \"status $?\"",
                             "sh", PIXPAGE_BINARY});
    const RunResult result = run_in(dir.path(), argv);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output, "status 0\n");
    const std::string page = dir.read("mygifs.htm");
    EXPECT_EQ(page.substr(0, entries.size()), entries);
    EXPECT_EQ(page.size(), entries.size() + footer.size());
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

}  // namespace
}  // namespace pixpage::testing

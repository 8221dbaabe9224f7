// The list is never changed, whatever the page's name leads to: another view of the list's file
// through a second mount, or a name that another process keeps switching between a plain file
// and a link to the list while the run opens it. (Standard output that is the list or the page
// is in the end-to-end table, run against each build.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "fault/fault_env.h"
#include "harness/run_binary.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kList = "a.gif\r\nb.gif\r\nc.gif\r\n";
const std::string kWritten = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n";

// The overlay's merged view shows the lower layer's list under its own device and inode
// numbers; the page is a link to the same file by its lower path.
TEST(ListSafety, PageLeadingToTheListThroughAnotherMountIsRefused) {
  if (private_mount_prefix().empty()) {
    GTEST_SKIP() << "needs root or a user namespace to mount a private overlay: "
                 << private_mount_refusal();
  }
  TempDir dir;
  for (const char* sub : {"lower", "upper", "work", "merged", "out"}) {
    fs::create_directory(dir.path() / sub);
  }
  write_file(dir.path() / "lower" / "giffar.txt", kList);
  std::vector<std::string> argv = private_mount_prefix();
  argv.insert(argv.end(),
              {"/bin/sh", "-c",
               "d=$PWD && mount -t overlay overlay "
               "-o lowerdir=$d/lower,upperdir=$d/upper,workdir=$d/work merged || exit 99; "
               "cd merged && ln -s \"$d/lower/giffar.txt\" mygifs.htm && "
               "{ \"$1\"; s=$?; cp giffar.txt ../out/merged-view; exit $s; }",
               "sh", PIXPAGE_BINARY});
  const RunResult result = run_in(dir.path(), argv);
  if (result.exit_status == 99) GTEST_SKIP() << "this kernel cannot mount an overlay here";
  EXPECT_EQ(result.output, report("Permission denied", "0050"));
  EXPECT_EQ(result.exit_status, 70);
  EXPECT_EQ(read_file(dir.path() / "lower" / "giffar.txt"), kList);
  EXPECT_EQ(read_file(dir.path() / "out" / "merged-view"), kList);
}

// Another process switches mygifs.htm between a plain file and a link to the list, each time
// in one rename, so the name always exists. Whichever the run finds when it opens the page, the
// list keeps its bytes: the run either writes its page or refuses the link.
TEST(ListSafety, PageSwitchedToALinkToTheListDuringTheOpenIsRefused) {
  TempDir dir;
  dir.write("giffar.txt", kList);
  const fs::path page = dir.path() / "mygifs.htm";
  const std::string link = (dir.path() / "link").string();
  const std::string plain = (dir.path() / "plain").string();
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) {
      if (::symlink("giffar.txt", link.c_str()) != 0) continue;
      std::rename(link.c_str(), page.c_str());
      const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
      std::rename(plain.c_str(), page.c_str());
    }
  });
  int written = 0;
  int refused = 0;
  for (int run = 0; run < 400; ++run) {
    const RunResult result = run_in(dir.path());
    if (result.exit_status == 0) {
      ++written;
      EXPECT_EQ(result.output, kWritten);
    } else {
      ++refused;
      EXPECT_EQ(result.exit_status, 70) << result.output;
      EXPECT_EQ(result.output, report("Permission denied", "0050"));
    }
    const std::string list = dir.read("giffar.txt");
    if (list != kList) {
      ADD_FAILURE() << "run " << run << " changed the list to " << list.size() << " bytes";
      dir.write("giffar.txt", kList);
    }
  }
  stop = true;
  swapper.join();
  RecordProperty("written", written);
  RecordProperty("refused", refused);
}

}  // namespace
}  // namespace pixpage::testing

// The list is never changed, whatever the page's name leads to: another view of the list's file
// through a second mount, or a name that another process keeps switching between a plain file
// and a link to the list while the run opens it. Nor do the list and the page take what is
// written to standard output when it is one of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "fault/fault_env.h"
#include "support/page_blocks.h"
#include "support/run_binary.h"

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
      ::symlink("giffar.txt", link.c_str());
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

// Standard output redirected into the page or the list: the message and the report would land
// in the file. Nothing is written to standard output then; the status still tells the outcome.
TEST(ListSafety, StandardOutputThatIsThePageOrTheListGetsNothing) {
  const std::string entries = entry_block("a.gif") + entry_block("b.gif") + entry_block("c.gif");
  const std::string footer = footer_block({2001, 3, 5});  // of any day: only its length counts
  const std::string failing = "a.gif\r\n   ";  // nothing but spaces where a name should start
  struct Case {
    std::string redirection;
    std::string list;
    std::string old_page;
    int status;
    std::string page_entries;  // and the footer when the status is 0
  };
  const std::vector<Case> cases{
      {"> mygifs.htm", kList, "an older page", 0, entries},
      {">> mygifs.htm", kList, "an older page", 0, entries},
      {"1<> mygifs.htm", kList, "an older page", 0, entries},
      {">> giffar.txt", kList, "an older page", 0, entries},
      {"> mygifs.htm", failing, "an older page", 62, entry_block("a.gif")},
      {">> giffar.txt", failing, "an older page", 62, entry_block("a.gif")},
      {">> giffar.txt", "a", "an older page", 0, "an older page"},  // the list is too short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection + " with a list of " + std::to_string(c.list.size()) + " bytes");
    TempDir dir;
    dir.write("giffar.txt", c.list);
    dir.write("mygifs.htm", c.old_page);
    const RunResult result =
        run_in(dir.path(),
               {"/bin/sh", "-c", "\"$1\" " + c.redirection + "; echo $?", "sh", PIXPAGE_BINARY});
    EXPECT_EQ(result.output, std::to_string(c.status) + "\n");
    EXPECT_EQ(dir.read("giffar.txt"), c.list);
    const std::string page = dir.read("mygifs.htm");
    if (c.status == 0 && c.page_entries != c.old_page) {
      EXPECT_EQ(page.substr(0, c.page_entries.size()), c.page_entries);
      EXPECT_EQ(page.size(), c.page_entries.size() + footer.size());
    } else {
      EXPECT_EQ(page, c.page_entries);
    }
  }
}

}  // namespace
}  // namespace pixpage::testing

// pixpage.exe under real failure conditions, under Wine: another program holding a file
// without sharing it, refused access as a user whom file modes bind, and a disk that fills up.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fault/fault_env.h"
#include "harness/child_process.h"
#include "harness/run_binary.h"
#include "harness/wait_until.h"
#include "harness/windows_build.h"
#include "support/plain_page.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kList = "a.gif\r\nb.gif\r\n";
const std::string kOldPage = "the page of an earlier run";

std::string page_or_none(const TempDir& dir) {
  return dir.exists("mygifs.htm") ? dir.read("mygifs.htm") : "<none>";
}

class WindowsRealFaults : public ::testing::TestWithParam<WindowsBuild> {
 protected:
  RunResult run_tool(const TempDir& dir) const {
    return run_in(dir.path(), GetParam().command("pixpage.exe"));
  }
};

// hold_file.exe keeps the file open for reading and writing and shares it with nobody, as
// another program may; the run is refused before it changes anything.
TEST_P(WindowsRealFaults, FileHeldWithoutSharingIsPermissionDenied) {
  struct Case {
    std::string held;
    std::string step;
    std::string page;  // what mygifs.htm holds afterwards
  };
  const std::vector<Case> cases{
      {"mygifs.htm", "0050", kOldPage},
      {"giffar.txt", "0010", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    TempDir dir;
    dir.write("giffar.txt", kList);
    if (c.page != "<none>") dir.write("mygifs.htm", c.page);
    std::vector<std::string> hold = GetParam().command("hold_file.exe");
    hold.push_back(c.held);
    const pid_t holder = start_child(hold, {.dir = dir.path()});
    ASSERT_TRUE(wait_until([&] { return dir.exists("held") || dir.exists("not-held"); }));
    ASSERT_TRUE(dir.exists("held")) << "hold_file could not open " << c.held;
    const RunResult result = run_tool(dir);
    dir.write("release", "");
    fail_if_timed_out(wait_for_child(holder), hold, kRunLimit);
    EXPECT_EQ(result.output, report("Permission denied", c.step));
    EXPECT_EQ(result.exit_status, 70);
    EXPECT_EQ(page_or_none(dir), c.page);
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

// As another user, whom file modes bind (root's own opens ignore them), with a Wine prefix of
// that user's: PIXPAGE_WINE_NOBODY_PREFIX, owned by uid 65534 and where it can reach it.
TEST_P(WindowsRealFaults, AccessRefusedByTheFileModes) {
  if (!is_root()) GTEST_SKIP() << "needs root, to run pixpage.exe as uid 65534";
  const std::optional<fs::path> setpriv = find_program("setpriv");
  if (!setpriv) GTEST_SKIP() << "setpriv (util-linux) is needed to drop root";
  const char* prefix = std::getenv("PIXPAGE_WINE_NOBODY_PREFIX");
  if (prefix == nullptr || *prefix == '\0') {
    GTEST_SKIP() << "no Wine prefix of uid 65534: PIXPAGE_WINE_NOBODY_PREFIX is not set (the "
                    "windows piece of scripts/test makes one, or says why it cannot)";
  }
  struct Case {
    std::string name;
    fs::perms list_mode;
    fs::perms page_mode;
    std::string step;
  };
  const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const std::vector<Case> cases{
      // Read and write, then write alone are refused; read-only opens, and the first block fails.
      {"read-only page", readable, readable, "0060"},
      {"unreadable list", fs::perms::none, readable | fs::perms::owner_write, "0010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    dir.write("giffar.txt", kList);
    dir.write("mygifs.htm", kOldPage);
    fs::permissions(dir.path() / "giffar.txt", c.list_mode);
    fs::permissions(dir.path() / "mygifs.htm", c.page_mode);
    // A copy the user can reach, wherever the build lies.
    const fs::path tool = dir.path() / "pixpage.exe";
    fs::copy_file(GetParam().program("pixpage.exe"), tool);
    std::vector<std::string> command{setpriv->string(),
                                     "--reuid=65534",
                                     "--regid=65534",
                                     "--clear-groups",
                                     "/usr/bin/env",
                                     std::string("WINEPREFIX=") + prefix,
                                     std::string("HOME=") + prefix,
                                     GetParam().wine.string(),
                                     tool.string()};
    const RunResult result = run_in(dir.path(), command);
    EXPECT_EQ(result.output, report("Path/File access error", c.step));
    EXPECT_EQ(result.exit_status, 75);
    EXPECT_EQ(dir.read("mygifs.htm"), kOldPage);
    fs::permissions(dir.path() / "giffar.txt", fs::perms::owner_read);
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

// A tmpfs mounted where the Wine server sees it (so not in a namespace of this test's own),
// and unmounted again when this goes.
class TinyDisk {
 public:
  TinyDisk(const fs::path& where, const char* options) : where_(where) {
    fs::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~TinyDisk() {
    if (mounted_) ::umount(where_.c_str());
  }
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

TEST_P(WindowsRealFaults, FullDiskKeepsTheBlocksWrittenBefore) {
  if (!is_root()) GTEST_SKIP() << "needs root to mount a tmpfs";
  TempDir dir;
  const TinyDisk disk(dir.path() / "disk", "size=256k");
  ASSERT_TRUE(disk.mounted());
  // Twelve blocks of about 32 KB each: the list and the page together outgrow the disk.
  std::vector<std::string> names;
  std::string list;
  for (int i = 10; i < 22; ++i) {
    names.push_back(std::string(8000, static_cast<char>('a' + i - 10)));
    list += names.back() + "\r\n";
  }
  write_file(dir.path() / "disk" / "giffar.txt", list);
  const RunResult result = run_in(dir.path() / "disk", GetParam().command("pixpage.exe"));
  EXPECT_EQ(result.output, report("Disk full", "0060"));
  EXPECT_EQ(result.exit_status, 61);
  const std::string page = read_file(dir.path() / "disk" / "mygifs.htm");
  std::string full;
  for (const std::string& name : names) full += plain_entry_block(name);
  // Every block before the failing one, and of that one what fitted.
  EXPECT_GT(page.size(), plain_entry_block(names[0]).size());
  EXPECT_LT(page.size(), full.size());
  EXPECT_EQ(page, full.substr(0, page.size()));
  EXPECT_EQ(read_file(dir.path() / "disk" / "giffar.txt"), list);
}

INSTANTIATE_TEST_SUITE_P(Tools, WindowsRealFaults, ::testing::ValuesIn(windows_builds()),
                         [](const auto&) { return std::string{"wine"}; });
// Without a Windows build there is nothing to run these against.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowsRealFaults);

}  // namespace
}  // namespace pixpage::testing

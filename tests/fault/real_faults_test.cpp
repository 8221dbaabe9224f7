// The built tool under real failure conditions: a missing list, a full or read-only file
// system, refused access, files of the wrong kind, and device errors injected into its system
// calls. After each run the report, the exit status, the page and the list are checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fault/fault_env.h"
#include "harness/run_binary.h"
#include "support/plain_page.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kList = "a.gif\r\nb.gif\r\nc.gif\r\n";
const std::string kOldPage = "the page of an earlier run";

std::string block(std::string_view name) {
  return plain_entry_block(name);
}

std::string page_or_none(const fs::path& path) {
  if (fs::is_directory(path)) return "<directory>";
  return fs::exists(path) ? read_file(path) : "<none>";
}

struct Case {
  std::string name;
  std::function<void(const TempDir&)> set_up;
  std::string list;  // written as giffar.txt unless empty
  std::string output;
  int status;
  std::string page;  // what mygifs.htm holds afterwards
};

TEST(RealFaults, FilesOfTheWrongKindAndBadLists) {
  const std::vector<Case> cases{
      {"missing list", [](const TempDir& d) { d.write("mygifs.htm", kOldPage); }, "",
       report("File not found", "0010"), 53, kOldPage},
      {"directory named mygifs.htm",
       [](const TempDir& d) { fs::create_directory(d.path() / "mygifs.htm"); }, kList,
       report("Path/File access error", "0050"), 75, "<directory>"},
      {"only spaces after a name", nullptr, "a.gif\r\n   ",
       report("Input past end of file", "0040"), 62, block("a.gif")},
      {"a name of 32,767 bytes", nullptr, std::string(32767, 'x'),
       report("Illegal function call", "0040"), 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.list.empty()) dir.write("giffar.txt", c.list);
    if (c.set_up) c.set_up(dir);
    const RunResult result = run_in(dir.path());
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(page_or_none(dir.path() / "mygifs.htm"), c.page);
    if (!c.list.empty()) {
      EXPECT_EQ(dir.read("giffar.txt"), c.list);
    }
  }
}

TEST(RealFaults, ListThatIsASocketIsADeviceUnavailable) {
  TempDir dir;
  const fs::path path = dir.path() / "giffar.txt";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const RunResult result = run_in(dir.path());
  ::close(fd);
  EXPECT_EQ(result.output, report("Device unavailable", "0010"));
  EXPECT_EQ(result.exit_status, 68);
  EXPECT_TRUE(fs::is_socket(path));
  EXPECT_FALSE(dir.exists("mygifs.htm"));
}

TEST(RealFaults, RunningProgramAsThePageIsPermissionDenied) {
  const auto sleep_program = find_program("sleep");
  if (!sleep_program) GTEST_SKIP() << "no sleep program to run as the page";
  TempDir dir;
  dir.write("giffar.txt", kList);
  const fs::path page = dir.path() / "mygifs.htm";
  fs::copy_file(*sleep_program, page);
  fs::permissions(page, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string program = read_file(page);
  const pid_t pid = start_child({page.string(), "60"});
  // Running once its own executable is the page.
  const std::string proc_exe = "/proc/" + std::to_string(pid) + "/exe";
  std::error_code ec;
  while (fs::read_symlink(proc_exe, ec) != fs::canonical(page)) {
    int status;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program did not start";
    ::usleep(1000);
  }
  const RunResult result = run_in(dir.path());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(result.output, report("Permission denied", "0050"));
  EXPECT_EQ(result.exit_status, 70);
  EXPECT_EQ(read_file(page), program);
  EXPECT_EQ(dir.read("giffar.txt"), kList);
}

// Nobody reads the report: the write fails, and the process still ends with its status.
TEST(RealFaults, AReportThatCannotBeWrittenStillEndsWithTheStatus) {
  TempDir dir;
  EXPECT_EQ(run_with_unread_output(dir.path()), 53);
}

// A file-size limit is a full disk: the blocks before it and what fitted are kept.
TEST(RealFaults, FileSizeLimitIsADiskFull) {
  const auto prlimit = find_program("prlimit");
  if (!prlimit) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  TempDir dir;
  dir.write("giffar.txt", kList);
  const RunResult result = run_in(dir.path(), {*prlimit, "--fsize=150", PIXPAGE_BINARY});
  EXPECT_EQ(result.output, report("Disk full", "0060"));
  EXPECT_EQ(result.exit_status, 61);
  EXPECT_EQ(dir.read("mygifs.htm"),
            (block("a.gif") + block("b.gif") + block("c.gif")).substr(0, 150));
  EXPECT_EQ(dir.read("giffar.txt"), kList);
}

// Runs `script` in a private mount namespace with the temporary directory as its current
// directory; "$1" is the tool. What it mounts vanishes with it.
RunResult run_privately(const TempDir& dir, const std::string& script) {
  std::vector<std::string> argv = private_mount_prefix();
  argv.insert(argv.end(), {"/bin/sh", "-c", script, "sh", PIXPAGE_BINARY});
  return run_in(dir.path(), argv);
}

TEST(RealFaults, TmpfsThatFillsUpMidPage) {
  if (private_mount_prefix().empty()) {
    GTEST_SKIP() << "needs root or a user namespace to mount a private tmpfs: "
                 << private_mount_refusal();
  }
  TempDir dir;
  std::string list;
  std::string full;
  for (char c = 'a'; c < 'i'; ++c) {
    const std::string name(1000, c);
    list += name + "\r\n";
    full += block(name);
  }
  dir.write("giffar.txt", list);
  fs::create_directory(dir.path() / "mnt");
  fs::create_directory(dir.path() / "out");
  // The list lies outside the small file system, so that the page alone fills it.
  const RunResult result = run_privately(
      dir,
      "mount -t tmpfs -o size=16k tmpfs mnt && cd mnt && ln -s ../giffar.txt giffar.txt && "
      "{ \"$1\"; s=$?; cp mygifs.htm ../out/; exit $s; }");
  const std::size_t block_size = full.size() / 8;
  EXPECT_EQ(result.output, report("Disk full", "0060"));
  EXPECT_EQ(result.exit_status, 61);
  const std::string page = page_or_none(dir.path() / "out" / "mygifs.htm");
  EXPECT_GE(page.size(), 4 * block_size) << "earlier blocks lost";
  EXPECT_LT(page.size(), 5 * block_size);
  EXPECT_EQ(page, full.substr(0, page.size()));
  EXPECT_EQ(dir.read("giffar.txt"), list);
}

TEST(RealFaults, TmpfsWithoutAFreeInodeCannotTakeANewPage) {
  if (private_mount_prefix().empty()) {
    GTEST_SKIP() << "needs root or a user namespace to mount a private tmpfs: "
                 << private_mount_refusal();
  }
  TempDir dir;
  dir.write("giffar.txt", kList);
  fs::create_directory(dir.path() / "mnt");
  fs::create_directory(dir.path() / "out");
  // The directory and the list take both inodes.
  const RunResult result = run_privately(
      dir,
      "mount -t tmpfs -o size=16k,nr_inodes=2 tmpfs mnt && cd mnt && cp ../giffar.txt . && "
      "{ \"$1\"; s=$?; cp giffar.txt ../out/; ls > ../out/files; exit $s; }");
  EXPECT_EQ(result.output, report("Too many files", "0050"));
  EXPECT_EQ(result.exit_status, 67);
  EXPECT_EQ(read_file(dir.path() / "out" / "files"), "giffar.txt\n");
  EXPECT_EQ(read_file(dir.path() / "out" / "giffar.txt"), kList);
}

TEST(RealFaults, ReadOnlyMountIsPermissionDenied) {
  if (private_mount_prefix().empty()) {
    GTEST_SKIP() << "needs root or a user namespace to mount a private tmpfs: "
                 << private_mount_refusal();
  }
  for (bool page_exists : {true, false}) {
    SCOPED_TRACE(page_exists ? "page exists" : "no page yet");
    TempDir dir;
    fs::create_directory(dir.path() / "mnt");
    write_file(dir.path() / "mnt" / "giffar.txt", kList);
    if (page_exists) write_file(dir.path() / "mnt" / "mygifs.htm", kOldPage);
    const RunResult result = run_privately(
        dir, "mount --bind mnt mnt && mount -o remount,ro,bind mnt && cd mnt && exec \"$1\"");
    EXPECT_EQ(result.output, report("Permission denied", "0050"));
    EXPECT_EQ(result.exit_status, 70);
    EXPECT_EQ(page_or_none(dir.path() / "mnt" / "mygifs.htm"), page_exists ? kOldPage : "<none>");
    EXPECT_EQ(read_file(dir.path() / "mnt" / "giffar.txt"), kList);
  }
}

// As a user whom file modes bind: this one if it is not root, else nobody through setpriv.
class AsOrdinaryUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!is_root()) return;
    if (!find_program("setpriv")) GTEST_SKIP() << "setpriv (util-linux) is needed to drop root";
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    // A copy the user can reach, wherever the build lies.
    tool_ = dir_.path() / "pixpage";
    fs::copy_file(PIXPAGE_BINARY, tool_);
  }

  // The tool's path as this user can reach it.
  std::string tool() const { return is_root() ? tool_.string() : PIXPAGE_BINARY; }

  // Runs `argv` (the tool by default) as this user.
  RunResult run(std::vector<std::string> argv = {}) {
    if (argv.empty()) argv.push_back(tool());
    if (is_root()) {
      argv.insert(argv.begin(),
                  {*find_program("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    return run_in(dir_.path(), argv);
  }

  TempDir dir_;
  fs::path tool_;
};

TEST_F(AsOrdinaryUser, UnreadableListIsAnAccessError) {
  dir_.write("giffar.txt", kList);
  fs::permissions(dir_.path() / "giffar.txt", fs::perms::owner_write);
  const RunResult result = run();
  EXPECT_EQ(result.output, report("Path/File access error", "0010"));
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_FALSE(dir_.exists("mygifs.htm"));
  fs::permissions(dir_.path() / "giffar.txt", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(dir_.read("giffar.txt"), kList);
}

// The page is opened with what access there is, and the first block fails.
TEST_F(AsOrdinaryUser, ReadOnlyPageIsOpenedAndFailsAtTheFirstBlock) {
  dir_.write("giffar.txt", kList);
  dir_.write("mygifs.htm", kOldPage);
  fs::permissions(dir_.path() / "mygifs.htm",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const RunResult result = run();
  EXPECT_EQ(result.output, report("Path/File access error", "0060"));
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_EQ(dir_.read("mygifs.htm"), kOldPage);
  EXPECT_EQ(dir_.read("giffar.txt"), kList);
}

// Runs the tool in `dir` under strace with `injection` ("error=EIO:when=2", say) on `syscall`
// of `file` alone; strace's own notices are taken out of the output.
RunResult run_injected(const TempDir& dir, const std::string& strace, const std::string& file,
                       const std::string& syscall, const std::string& injection) {
  // The path as the tool names it (for the open) and as the kernel resolves it; the leak
  // checker of a sanitized build does not work under a tracer.
  RunResult result = run_in(
      dir.path(), {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", strace, "-qq", "-o", "/dev/null",
                   "-P", file, "-P", (dir.path() / file).string(), "-e", "trace=" + syscall, "-e",
                   "inject=" + syscall + ":" + injection, PIXPAGE_BINARY});
  // strace's own notice of how it resolved the relative path is no output of the tool.
  const std::string notice = strace + ": Requested path";
  while (result.output.starts_with(notice)) {
    result.output.erase(0, result.output.find('\n') + 1);
  }
  return result;
}

// Device errors that no file system here can be made to show, injected into the tool's own
// system calls on one file.
TEST(RealFaults, InjectedDeviceErrors) {
  const auto strace = find_program("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed";
  struct Injection {
    std::string file;
    std::string syscall;
    std::string error;
    std::string when;
    std::string output;
    int status;
    std::string page;
  };
  const std::vector<Injection> injections{
      {"giffar.txt", "read", "EIO", "1", report("Device I/O error", "0030"), 57, ""},
      {"mygifs.htm", "pwrite64", "EIO", "2", report("Device fault", "0060"), 25, block("a.gif")},
      {"giffar.txt", "openat", "ENOMEDIUM", "1", report("Disk not ready", "0010"), 71, kOldPage},
  };
  for (const Injection& i : injections) {
    SCOPED_TRACE(i.syscall + " of " + i.file + " fails with " + i.error);
    TempDir dir;
    dir.write("giffar.txt", kList);
    dir.write("mygifs.htm", kOldPage);
    const RunResult result =
        run_injected(dir, *strace, i.file, i.syscall, "error=" + i.error + ":when=" + i.when);
    EXPECT_EQ(result.output, i.output);
    EXPECT_EQ(result.exit_status, i.status);
    EXPECT_EQ(dir.read("mygifs.htm"), i.page);
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

// The page is handed to its device before the message says that it can be viewed. A flush the
// device fails, or that finds no room, is a report at the closing of the page, never the
// message; the page holds every block, the footer too.
TEST(RealFaults, FailedFlushIsAReportWithEveryBlockOnThePage) {
  const auto strace = find_program("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed";
  const std::string entries = block("a.gif") + block("b.gif") + block("c.gif");
  // Of any day: only its length counts.
  const std::string footer = plain_footer_block({2001, 3, 5});
  struct Injection {
    std::string error;
    std::string text;
    int status;
  };
  const std::vector<Injection> injections{
      {"EIO", "Device I/O error", 57},
      {"ENOSPC", "Disk full", 61},
      {"EDQUOT", "Disk full", 61},
      {"EINVAL", "Path/File access error", 75},
      // Interrupted on every call: retried for a while, then the flush's failure.
      {"EINTR", "Path/File access error", 75},
  };
  for (const Injection& i : injections) {
    SCOPED_TRACE(i.error);
    TempDir dir;
    dir.write("giffar.txt", kList);
    dir.write("mygifs.htm", kOldPage);
    const RunResult result =
        run_injected(dir, *strace, "mygifs.htm", "fdatasync", "error=" + i.error);
    EXPECT_EQ(result.output, report(i.text, "0080"));
    EXPECT_EQ(result.exit_status, i.status);
    const std::string page = dir.read("mygifs.htm");
    EXPECT_EQ(page.substr(0, entries.size()), entries);
    EXPECT_EQ(page.size(), entries.size() + footer.size());
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

// A disk whose writes the system takes into its cache and then cannot store: an ext2 image in a
// tmpfs that is full by the time the page is written back, as on a thin volume or an image
// whose host disk has filled. The run must not say that the page can be viewed; mounted again,
// the image shows that the page indeed never reached it.
TEST(RealFaults, WriteBackThatFindsNoRoomIsAReport) {
  if (!is_root()) GTEST_SKIP() << "needs root to mount a file system image through a loop device";
  if (private_mount_prefix().empty()) {
    GTEST_SKIP() << "needs a private mount namespace: " << private_mount_refusal();
  }
  for (const char* tool : {"mkfs.ext2", "truncate", "dd"}) {
    if (!find_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempDir dir;
  std::string list;
  std::string full;
  for (int i = 0; i < 1400; ++i) {  // a page of 1.7 MB
    const std::string name = std::to_string(10000 + i) + std::string(300, 'x') + ".gif";
    list += name + "\r\n";
    full += block(name);
  }
  dir.write("giffar.txt", list);
  for (const char* sub : {"host", "disk", "out"}) fs::create_directory(dir.path() / sub);
  // The list lies outside the image; the image's host fills before the run. The mounts and
  // their loop devices go with the private mount namespace, whatever happens.
  const RunResult result = run_privately(
      dir,
      "mount -t tmpfs -o size=6m tmpfs host || exit 99\n"
      "truncate -s 64M host/disk.img && mkfs.ext2 -q -F host/disk.img || exit 98\n"
      "mount -t ext2 -o loop host/disk.img disk || exit 99\n"
      "ln -s ../giffar.txt disk/giffar.txt && sync -f disk || exit 98\n"
      "dd if=/dev/zero of=host/fill bs=64k 2>/dev/null\n"
      "(cd disk && exec \"$1\"); s=$?\n"
      "umount disk && rm host/fill && mount -t ext2 -o loop,ro host/disk.img disk || exit 97\n"
      "cp disk/mygifs.htm out/; umount disk; exit $s\n");
  if (result.exit_status == 99) GTEST_SKIP() << "no loop device or ext2 here: " << result.output;
  ASSERT_NE(result.exit_status, 98) << result.output;
  ASSERT_NE(result.exit_status, 97) << "the image could not be mounted again: " << result.output;
  // The system says which: the device's I/O error, or the room it did not find.
  if (result.exit_status == 57) {
    EXPECT_EQ(result.output, report("Device I/O error", "0080"));
  } else {
    EXPECT_EQ(result.exit_status, 61);
    EXPECT_EQ(result.output, report("Disk full", "0080"));
  }
  const std::string page = page_or_none(dir.path() / "out" / "mygifs.htm");
  EXPECT_NE(page.substr(0, full.size()), full) << "the page reached the disk after all";
  EXPECT_EQ(dir.read("giffar.txt"), list);
}

// A page that is a block device keeps its blocks in the system's cache as a file does: over a
// backing store that is full, the flush finds out, and the run reports instead of the message.
TEST(RealFaults, BlockDevicePageOverAFullBackingStoreIsAReport) {
  if (!is_root()) GTEST_SKIP() << "needs root to set up a loop device";
  if (private_mount_prefix().empty()) {
    GTEST_SKIP() << "needs a private mount namespace: " << private_mount_refusal();
  }
  for (const char* tool : {"losetup", "truncate", "dd"}) {
    if (!find_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempDir dir;
  std::string list;
  for (int i = 0; i < 1400; ++i) {  // a page of 1.7 MB, where 1 MB is left
    list += std::to_string(10000 + i) + std::string(300, 'x') + ".gif\r\n";
  }
  dir.write("giffar.txt", list);
  fs::create_directory(dir.path() / "host");
  const RunResult result = run_privately(dir,
                                         "mount -t tmpfs -o size=1m tmpfs host || exit 99\n"
                                         "truncate -s 64M host/disk.img || exit 98\n"
                                         "dev=$(losetup -f --show host/disk.img) || exit 99\n"
                                         "ln -s \"$dev\" mygifs.htm || exit 98\n"
                                         "dd if=/dev/zero of=host/fill bs=64k 2>/dev/null\n"
                                         "\"$1\"; s=$?\n"
                                         "rm mygifs.htm; losetup -d \"$dev\"; exit $s\n");
  if (result.exit_status == 99) GTEST_SKIP() << "no loop device here: " << result.output;
  ASSERT_NE(result.exit_status, 98) << result.output;
  if (result.exit_status == 57) {
    EXPECT_EQ(result.output, report("Device I/O error", "0080"));
  } else {
    EXPECT_EQ(result.exit_status, 61) << result.output;
    EXPECT_EQ(result.output, report("Disk full", "0080"));
  }
  EXPECT_EQ(dir.read("giffar.txt"), list);
}

// Neither an interrupted call nor a write that stores part of a block is a failure: the call is
// made again, and the write goes on with the rest of the block where the stored part ended.
TEST(RealFaults, InterruptedCallsAndShortWritesCarryOn) {
  const auto strace = find_program("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed";
  const std::string entries = block("a.gif") + block("b.gif") + block("c.gif");
  // Of any day: only its length counts.
  const std::string footer = plain_footer_block({2001, 3, 5});
  constexpr std::size_t kStored = 10;  // of the second block, said to be stored but not written
  std::string with_hole = entries;
  with_hole.replace(block("a.gif").size(), kStored, kStored, '\0');
  struct Injection {
    std::string file;
    std::string syscall;
    std::string injection;
    std::string entries;  // what the page holds before its footer
  };
  const std::vector<Injection> injections{
      {"giffar.txt", "openat", "error=EINTR:when=1", entries},
      {"giffar.txt", "read", "error=EINTR:when=1", entries},
      {"mygifs.htm", "pwrite64", "error=EINTR:when=1", entries},
      {"mygifs.htm", "pwrite64", "retval=" + std::to_string(kStored) + ":when=2", with_hole},
      // Linux has released the descriptor and kept the data when close reports EINTR.
      {"mygifs.htm", "close", "error=EINTR:when=1", entries},
      {"giffar.txt", "close", "error=EINTR:when=1", entries},
  };
  for (const Injection& i : injections) {
    SCOPED_TRACE(i.syscall + " of " + i.file + ": " + i.injection);
    TempDir dir;
    dir.write("giffar.txt", kList);
    const RunResult result = run_injected(dir, *strace, i.file, i.syscall, i.injection);
    EXPECT_EQ(result.output, "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n");
    EXPECT_EQ(result.exit_status, 0);
    const std::string page = dir.read("mygifs.htm");
    EXPECT_EQ(page.substr(0, i.entries.size()), i.entries);
    EXPECT_EQ(page.size(), i.entries.size() + footer.size());
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

// A second run can create the page between this run's finding none and its creating one; the
// run then opens the page the other made. Made certain here by hiding the existing page from
// the first open, and shown under real concurrency by pairs of runs started together.
TEST(RealFaults, PageCreatedByAnotherRunMeanwhileIsOpened) {
  const std::string entries = block("a.gif") + block("b.gif") + block("c.gif");
  // Of any day: only its length counts.
  const std::string footer = plain_footer_block({2001, 3, 5});
  const auto expect_page = [&](const std::string& page) {
    EXPECT_EQ(page.substr(0, entries.size()), entries);
    EXPECT_EQ(page.size(), entries.size() + footer.size());
  };
  if (const auto strace = find_program("strace")) {
    TempDir dir;
    dir.write("giffar.txt", kList);
    dir.write("mygifs.htm", kOldPage);
    const RunResult result =
        run_injected(dir, *strace, "mygifs.htm", "openat", "error=ENOENT:when=1");
    EXPECT_EQ(result.output, "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n");
    EXPECT_EQ(result.exit_status, 0);
    expect_page(dir.read("mygifs.htm"));
  }
  for (int pair = 0; pair < 100; ++pair) {
    TempDir dir;
    dir.write("giffar.txt", kList);
    RunResult other;
    std::thread second([&] { other = run_in(dir.path()); });
    const RunResult first = run_in(dir.path());
    second.join();
    ASSERT_EQ(first.exit_status, 0) << "pair " << pair << ": " << first.output;
    ASSERT_EQ(other.exit_status, 0) << "pair " << pair << ": " << other.output;
    expect_page(dir.read("mygifs.htm"));
    EXPECT_EQ(dir.read("giffar.txt"), kList);
  }
}

// Where the system refuses to follow a link to a page not made yet (Linux's protected links: in a
// sticky folder open to all, a link of another user is followed only by that user and the
// folder's owner), the run reports what the system answered and makes nothing where it points.
TEST(RealFaults, PageThatIsALinkTheSystemWillNotFollowIsAnAccessError) {
  if (!is_root()) GTEST_SKIP() << "needs root, to give the link to another user";
  if (read_file("/proc/sys/fs/protected_symlinks") != "1\n") {
    GTEST_SKIP() << "the system follows every link here (fs.protected_symlinks is not 1)";
  }
  TempDir dir;
  fs::create_directory(dir.path() / "web");
  const fs::path shared = dir.path() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  write_file(shared / "giffar.txt", kList);
  fs::create_symlink("../web/page.htm", shared / "mygifs.htm");
  ASSERT_EQ(::lchown((shared / "mygifs.htm").c_str(), 65534, 65534), 0);
  const RunResult result = run_in(shared);
  EXPECT_EQ(result.output, report("Path/File access error", "0050"));
  EXPECT_EQ(result.exit_status, 75);
  EXPECT_FALSE(fs::exists(dir.path() / "web/page.htm"));
  EXPECT_EQ(read_file(shared / "giffar.txt"), kList);
}

// A FIFO with nobody at the other end must not hold the run in its open. Neither the list nor a
// page that can be opened can be sized; a page that may only be written is refused by the
// system at once, as a device that is not there.
TEST_F(AsOrdinaryUser, FifoWithNobodyAtTheOtherEndEndsTheRunAtOnce) {
  const auto timeout = find_program("timeout");
  if (!timeout) GTEST_SKIP() << "timeout (coreutils) is needed to stop a run that hangs";
  struct Fifo {
    std::string name;
    fs::perms mode;
    std::string output;
    int status;
  };
  const fs::perms all_write =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const fs::perms all_read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const std::vector<Fifo> fifos{
      {"giffar.txt", all_read | all_write, report("Bad record number", "0020"), 63},
      {"giffar.txt", all_read, report("Bad record number", "0020"), 63},
      {"mygifs.htm", all_read | all_write, report("Bad record number", "0050"), 63},
      {"mygifs.htm", all_write, report("Device unavailable", "0050"), 68},
  };
  for (const Fifo& f : fifos) {
    SCOPED_TRACE(f.name);
    fs::remove(dir_.path() / "giffar.txt");
    fs::remove(dir_.path() / "mygifs.htm");
    if (f.name != "giffar.txt") dir_.write("giffar.txt", kList);
    const fs::path fifo = dir_.path() / f.name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::permissions(fifo, f.mode);
    // The limit only keeps a hanging run from holding up the suite.
    const RunResult result = run({*timeout, "-s", "KILL", "60", tool()});
    EXPECT_EQ(result.output, f.output);
    EXPECT_EQ(result.exit_status, f.status);
    EXPECT_TRUE(fs::is_fifo(fifo));
    if (f.name != "giffar.txt") {
      EXPECT_EQ(dir_.read("giffar.txt"), kList);
    }
  }
}

// The current directory's name is longer than PATH_MAX and one of the directories above it may
// not be read, so its name cannot be found out; the directory itself can still be used.
TEST_F(AsOrdinaryUser, DeepCurrentDirectoryUnderAnUnreadableAncestorIsUsable) {
  const std::string part(200, 'd');
  std::string script = "cd -P locked";
  fs::create_directory(dir_.path() / "locked");
  int fd = ::open((dir_.path() / "locked").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int depth = 0; depth < 24; ++depth) {  // 24 * 201 bytes: beyond PATH_MAX
    ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    script += " && cd -P " + part + " 2>/dev/null";
  }
  const int list = ::openat(fd, "giffar.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(list, 0);
  ASSERT_EQ(::write(list, kList.data(), kList.size()), static_cast<ssize_t>(kList.size()));
  ::close(list);
  ::fchmod(fd, 0777);  // the run writes its page here
  ::close(fd);
  // Searchable, not readable: a name cannot be looked up from below through it.
  fs::permissions(dir_.path() / "locked",
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  const RunResult result = run({"/bin/sh", "-c", script + " && exec \"$0\"", tool()});
  fs::permissions(dir_.path() / "locked", fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(result.output, "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n");
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
}  // namespace pixpage::testing

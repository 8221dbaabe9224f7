// The floor: the system calls of one run of the tool for a given list and nothing else. It reads
// the list in the same 512-byte blocks and writes blocks of the same sizes at the same positions,
// but takes the sizes from a plan made beforehand instead of parsing names and building blocks.
// What the tool costs beyond this program is its own work per name.
//
// Usage, in the directory of the list: pixpage_floor PLAN_FILE
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "floor_plan.h"

namespace {

using pixpage::bench::kPlanRead;
using pixpage::bench::PlanEntry;

constexpr std::string_view kClosingLine =
    "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n";

// Far above the descriptors of the run, so that the list and the page get the same numbers as
// in the tool.
constexpr int kPlanDescriptor = 100;
constexpr std::size_t kPlanChunk = 32768;  // entries per read of the plan

// Bytes for the blocks: the sizes matter to the system, not the contents.
constexpr auto kBlockBytes = [] {
  constexpr std::string_view kPattern = "<IMG SRC=\"img.gif\"><BR>";
  std::array<char, 32768> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = kPattern[i % kPattern.size()];
  return bytes;
}();

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// Hands out the plan's entries, reading the plan file a chunk at a time so that memory stays
// flat however long the list is.
class Plan {
 public:
  explicit Plan(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(path);
    if (::fcntl(fd, F_DUPFD_CLOEXEC, kPlanDescriptor) != kPlanDescriptor) fail(path);
    ::close(fd);
    struct stat status {};
    if (::fstat(kPlanDescriptor, &status) != 0) fail(path);
    size_ = static_cast<std::size_t>(status.st_size) / sizeof(PlanEntry);
    refill();
  }

  std::size_t size() const { return size_; }
  PlanEntry take() {
    if (next_ == count_) refill();
    return entries_[next_++];
  }

 private:
  void refill() {
    const ssize_t n = ::pread(kPlanDescriptor, entries_.data(), sizeof entries_, offset_);
    if (n <= 0) fail("plan");
    offset_ += n;
    next_ = 0;
    count_ = static_cast<std::size_t>(n) / sizeof(PlanEntry);
  }

  std::array<PlanEntry, kPlanChunk> entries_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  off_t offset_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PLAN_FILE\n", argv[0]);
    return 2;
  }
  static Plan plan(argv[1]);
  if (plan.size() == 0) {
    std::fputs("empty plan\n", stderr);
    return 1;
  }

  // Whether standard input and output are the terminal.
  (void)::isatty(STDIN_FILENO);
  (void)::isatty(STDOUT_FILENO);
  // Whether a standard handle is closed and must be taken by /dev/null.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) (void)::fcntl(fd, F_GETFD);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  // The time zone is loaded at start, before the list is opened.
  ::tzset();
  char directory[PATH_MAX];
  if (::getcwd(directory, sizeof directory) == nullptr) fail("getcwd");
  const int list = ::open("giffar.txt", O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (list < 0) fail("giffar.txt");
  struct stat list_info {};
  if (::fstat(list, &list_info) != 0) fail("fstat");  // a directory is no list
  // Whether standard output is this file.
  struct stat output_info {};
  (void)::fstat(STDOUT_FILENO, &output_info);
  const off_t here = ::lseek(list, 0, SEEK_CUR);
  if (::lseek(list, 0, SEEK_END) < 0 || ::lseek(list, here, SEEK_SET) < 0) fail("lseek");

  if (::getcwd(directory, sizeof directory) == nullptr) fail("getcwd");
  constexpr int kPageFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  struct stat page_info {};
  int page = ::open("mygifs.htm", kPageFlags);
  if (page >= 0) {
    (void)::fstat(page, &page_info);
    // Its length tells it from the list; then it is emptied.
    if (::lseek(page, 0, SEEK_END) < 0 || ::ftruncate(page, 0) != 0) fail("mygifs.htm");
  } else if (errno == ENOENT) {
    page = ::open("mygifs.htm", kPageFlags | O_CREAT | O_EXCL, 0666);
    if (page >= 0) (void)::fstat(page, &page_info);
  }
  if (page < 0) fail("mygifs.htm");

  static char buffer[512];
  off_t position = 0;
  auto write_block = [&](PlanEntry size) {
    if (::pwrite(page, kBlockBytes.data(), size, position) != size) fail("pwrite");
    position += size;
  };
  for (std::size_t i = 1; i < plan.size(); ++i) {
    const PlanEntry entry = plan.take();
    if (entry == kPlanRead) {
      if (::read(list, buffer, sizeof buffer) < 0) fail("read");
    } else {
      write_block(entry);
    }
  }
  // The footer carries the date, read when it is built; the time zone is already loaded.
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  write_block(plan.take());
  // The page is on its device before the closing line says it can be viewed.
  if (S_ISREG(page_info.st_mode) && ::fdatasync(page) != 0) fail("fdatasync");

  if (::write(STDOUT_FILENO, kClosingLine.data(), kClosingLine.size()) < 0) fail("write");
  if (::close(page) != 0) fail("close");
  if (::close(list) != 0) fail("close");
  return 0;
}

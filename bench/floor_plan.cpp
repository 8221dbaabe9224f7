// Records the plan for a list: runs the tool's own driver over the list held in memory and notes
// every read of the list and the size of every block written to the page, in order.
#include "floor_plan.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "generator/console/console.h"
#include "generator/driver.h"
#include "memory_file.h"

namespace {

using pixpage::bench::kPlanRead;
using pixpage::bench::PlanEntry;
namespace platform = pixpage::platform;

// Each read adds one entry, whatever it returns, so a read that finds the end of the list is
// replayed too.
class RecordingList final : public platform::File {
 public:
  RecordingList(std::string_view bytes, std::vector<PlanEntry>& plan) : file_(bytes), plan_(plan) {}
  platform::IoResult read(std::span<char> buffer) override {
    plan_.push_back(kPlanRead);
    return file_.read(buffer);
  }
  // Positioned reads and seeks leave no entry, since the plan has a form only for sequential reads
  // and page writes; the floor makes its own seeks in a fixed order.
  platform::IoResult read_at(std::span<char> buffer, std::int64_t offset) const override {
    return file_.read_at(buffer, offset);
  }
  platform::IoResult seek(std::int64_t offset, platform::Whence whence) override {
    return file_.seek(offset, whence);
  }
  platform::IoResult write_at(std::string_view, std::int64_t) override { return {0, EBADF}; }
  int truncate() override { return EBADF; }
  int flush() override { return 0; }
  int close() override { return 0; }

 private:
  pixpage::bench::MemoryFile file_;
  // The page recorder holds a reference to the same vector, and that alone puts reads and writes
  // in the order they were made.
  std::vector<PlanEntry>& plan_;
};

class RecordingPage final : public platform::File {
 public:
  explicit RecordingPage(std::vector<PlanEntry>& plan) : plan_(plan) {}
  platform::IoResult read(std::span<char>) override { return {0, EBADF}; }
  platform::IoResult read_at(std::span<char>, std::int64_t) const override { return {0, EBADF}; }
  platform::IoResult seek(std::int64_t, platform::Whence) override { return {0, 0}; }
  int truncate() override { return 0; }
  // The offset is dropped because the floor adds up the sizes from 0: blocks of 300 and 200 bytes
  // go to offsets 0 and 300. A size must be from 1 to 65,535 to keep its meaning in a 16-bit
  // entry, as 0 is kPlanRead.
  platform::IoResult write_at(std::string_view data, std::int64_t) override {
    plan_.push_back(static_cast<PlanEntry>(data.size()));
    return {static_cast<std::int64_t>(data.size()), 0};
  }
  // The floor flushes the page after its last block, as the tool does: nothing to plan.
  int flush() override { return 0; }
  int close() override { return 0; }

 private:
  std::vector<PlanEntry>& plan_;
};

// The driver gets pointers to the two members, so this object must outlive every use of them. Any
// path but the reader's own file name gives the page, which therefore always opens as an existing
// file.
class RecordingFileSystem final : public platform::FileSystem {
 public:
  RecordingFileSystem(std::string_view list, std::vector<PlanEntry>& plan)
      : list_(list, plan), page_(plan) {}
  platform::OpenResult open(std::string_view path, platform::Access) override {
    if (path == pixpage::ListReader::kFileName) return {&list_, 0};
    return {&page_, 0};
  }
  platform::OpenResult create(std::string_view) override { return {&page_, 0}; }
  platform::OpenResult open_or_create(std::string_view) override { return {&page_, 0}; }
  int check_current_directory() override { return 0; }
  void write_standard_output(std::string_view) override {}

 private:
  RecordingList list_;
  RecordingPage page_;
};

class SilentConsole final : public pixpage::Console {
 public:
  void write_line(std::string_view) override {}
  void set_colour(int) override {}
};

// A constant date makes the plan for a list the same on whatever day it is recorded.
class FixedClock final : public platform::Clock {
 public:
  std::optional<platform::Date> today() override { return platform::Date{2001, 3, 5}; }
};

// A list whose run fails has no plan to compare with.
class NoPlan final : public pixpage::FailureHandler {
 public:
  explicit NoPlan(const char* list) : list_(list) {}
  // Exits before main opens the plan file, so an earlier plan of that name stays as it was.
  void end_run(const pixpage::Failure& failure) override {
    std::fprintf(stderr, "%s: the run fails with code %u; no plan for it\n", list_,
                 static_cast<unsigned>(failure.code));
    std::exit(1);
  }

 private:
  const char* list_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIST_FILE PLAN_FILE\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string list{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  // Declared before the file system, whose recorders keep references to it, and so destroyed after
  // it.
  std::vector<PlanEntry> plan;
  RecordingFileSystem files(list, plan);
  FixedClock clock;
  SilentConsole console;
  pixpage::Driver driver(files, clock, console);
  NoPlan no_plan(argv[1]);
  // Needs a name: an unnamed scope would end at its own semicolon, before the run starts.
  const pixpage::FailureHandlerScope handling(no_plan);
  driver.run();

  std::FILE* out = std::fopen(argv[2], "wb");
  bool ok = out != nullptr &&
            std::fwrite(plan.data(), sizeof(PlanEntry), plan.size(), out) == plan.size();
  // Closing writes out what is still buffered, so a full disk may show only here, after fwrite has
  // reported every entry written.
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}

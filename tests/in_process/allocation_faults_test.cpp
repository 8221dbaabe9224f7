// Runs with every allocation refused from their first step on. The program's top, the driver,
// the open files, the reader's name and the writer's block all live in storage of their own, so
// a good run completes exactly and a failing one prints its whole report and closes its files,
// without asking the heap for anything.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "failure/report.h"
#include "in_process/failing_allocator.h"
#include "in_process/in_process_run.h"
#include "support/memory_file_system.h"
#include "support/system_codes.h"

namespace pixpage::testing {
namespace {

// The report and the return prompt that follows it at the console.
std::string reported(error::Number code, Step step) {
  return format_report({code, step}) + "\r\nHit any key to return to system\r\n";
}
const std::string kOldPage = "an older page";
const std::vector<std::string> kNames{"a.gif", "my pic.gif", "c.gif"};
const std::string kList = "a.gif\r\nmy pic.gif\r\nc.gif\r\n";

struct Scenario {
  std::string what;
  bool list_exists;
  std::string list;
  MemoryFileSystem::Fault fault;
  int status;
  std::string output;
  std::string page;
};

// Whether an allocation made now is refused. Called through a volatile pointer, so that the
// compiler cannot leave the allocation out.
bool allocation_refused() {
  void* (*volatile allocate)(std::size_t) = &::operator new;
  try {
    ::operator delete(allocate(1));
    return false;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

// The second write of the page fails, whichever call of the run it is.
MemoryFileSystem::Fault second_write_fails() {
  return [writes = 0](Call call, int) mutable {
    return call == Call::kWrite && ++writes == 2 ? code::kDiskFull : 0;
  };
}

TEST(AllocationFaults, ARunWithEveryAllocationRefusedCompletesOrReports) {
  const std::vector<Scenario> scenarios{
      {"names", true, kList, nullptr, 0, "", full_page(kNames)},
      {"the footer alone", true, "\x1a\x1a\x1a\x1a\x1a", nullptr, 0, "", full_page({})},
      {"no list", false, "", nullptr, error::kFileNotFound,
       reported(error::kFileNotFound, Step::kOpenList), kOldPage},
      {"a full disk", true, kList, second_write_fails(), error::kDiskFull,
       reported(error::kDiskFull, Step::kWriteEntry), page_blocks(kNames)[0]},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    MemoryFileSystem files;
    files.record_calls = false;  // keeping the log would allocate
    if (s.list_exists) files.files["giffar.txt"].bytes = s.list;
    files.files["mygifs.htm"].bytes = kOldPage;
    // Room for the whole page, so that the memory standing for the disk needs no more.
    files.files["mygifs.htm"].bytes.reserve(4096);
    files.fault = s.fault;
    InProcessResult result;
    bool fired = false;
    bool refused = false;
    {
      FailingAllocations failing(1, true);
      run_in_process(files, result);
      fired = failing.fired();
      // The refusal is real: an allocation in the run would have been refused as well.
      refused = allocation_refused();
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(fired) << "the run asked the heap for memory";
    EXPECT_EQ(result.exit_status, s.status);
    EXPECT_EQ(result.output, s.output);
    EXPECT_EQ(files.files["mygifs.htm"].bytes, s.page);
    if (s.list_exists) {
      EXPECT_EQ(files.files["giffar.txt"].bytes, s.list);
    }
    EXPECT_EQ(files.open_files, 0);
    if (s.status != 0) {
      EXPECT_EQ(result.open_files_at_key_wait, 0);
    }
  }
}

}  // namespace
}  // namespace pixpage::testing

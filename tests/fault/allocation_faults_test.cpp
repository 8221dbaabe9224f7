// Memory running out at each allocation of a run in turn: while the run's storage is set up
// and when a file is opened (7, "Out of memory"). The reader's name and the writer's block live
// in storage of their own, so reading a name and building a block cannot run out of memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fault/failing_allocator.h"
#include "fault/in_process_run.h"
#include "support/memory_file_system.h"

namespace pixpage::testing {
namespace {

struct Scenario {
  std::string list;
  std::vector<std::string> names;
};

// With names and without: a page of the footer alone builds no entry block first.
const std::vector<Scenario> kScenarios{
    {"a.gif\r\nmy pic.gif\r\nc.gif\r\n", {"a.gif", "my pic.gif", "c.gif"}},
    {"\x1a\x1a\x1a\x1a\x1a", {}},
};

TEST(AllocationFaults, EachAllocationOfARunFailedInTurn) {
  for (bool persistent : {false, true}) {
    std::set<std::pair<int, std::string>> seen;  // exit status and step of every failure
    for (const Scenario& scenario : kScenarios) {
      const std::vector<std::string> blocks = entry_blocks(scenario.names);
      const std::string& list = scenario.list;
      bool completed = false;
      for (long k = 1; !completed && k < 1000; ++k) {
        SCOPED_TRACE((persistent ? "from allocation " : "allocation ") + std::to_string(k) +
                     " with " + std::to_string(scenario.names.size()) + " names");
        MemoryFileSystem files;
        files.record_calls = false;  // keeping the log would allocate too
        files.files["giffar.txt"].bytes = list;
        files.files["mygifs.htm"].bytes = "an older page";
        // Room for the whole page, so that only the program's own allocations are counted.
        files.files["mygifs.htm"].bytes.reserve(4096);
        InProcessResult result;
        bool fired = false;
        {
          FailingAllocations failing(k, persistent);
          run_in_process(files, result);
          fired = failing.fired();
        }
        EXPECT_EQ(files.files["giffar.txt"].bytes, list);
        EXPECT_EQ(files.open_files, 0);
        if (!fired) {
          completed = true;
          EXPECT_EQ(result.exit_status, 0);
          EXPECT_EQ(files.files["mygifs.htm"].bytes, full_page(scenario.names));
          continue;
        }
        const auto report = parse_report(result.output);
        ASSERT_TRUE(report) << result.output;
        EXPECT_EQ(report->group, "5049");
        EXPECT_EQ(report->after, "\r\nHit any key to return to system\r\n");
        EXPECT_EQ(result.open_files_at_key_wait, 0);
        ASSERT_TRUE(report->text == "Out of memory" || report->text == "Out of string space")
            << report->text;
        const std::string step = report->step;
        const int status = report->text == "Out of memory" ? 7 : 14;
        EXPECT_EQ(result.exit_status, status);
        seen.insert({status, step});

        const std::string& page = files.files["mygifs.htm"].bytes;
        if (step == "0001" || step == "0010") {
          EXPECT_EQ(page, "an older page");  // not opened yet
        } else if (step == "0050") {
          EXPECT_EQ(page, "");  // emptied, nothing written
        } else {
          // Whole blocks only: the entry blocks before the one being built.
          std::string expected;
          for (std::size_t i = 0; expected.size() < page.size() && i < blocks.size(); ++i) {
            expected += blocks[i];
          }
          EXPECT_EQ(page, expected);
        }
      }
      EXPECT_TRUE(completed);
    }
    // Every place where memory can run out was reached.
    const std::set<std::pair<int, std::string>> places{{7, "0001"}, {7, "0010"}, {7, "0050"}};
    EXPECT_EQ(seen, places);
  }
}

}  // namespace
}  // namespace pixpage::testing

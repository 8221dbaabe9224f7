// Every file call of a run, failed in turn: for each call k of a run of a few names, the k-th
// call fails (once only, or from then on), and the run must end with exactly one report of the
// right error, the page holding exactly the blocks written before the failure, the list as it
// was, every file closed, and the error number as the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "failure/translate_table.h"
#include "in_process/in_process_run.h"
#include "support/documented_errors.h"
#include "support/memory_file_system.h"

namespace pixpage::testing {
namespace {

const std::string kList = "a.gif\r\nmy pic.gif\r\n\"c,d.gif\"\r\n";
const std::vector<std::string> kNames{"a.gif", "my pic.gif", "c,d.gif"};
const std::string kOldPage = "an older page";
constexpr std::string_view kClosingLine =
    "[colour 14]Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\n[colour 7]";
constexpr std::string_view kPrompt = "\r\nHit any key to return to system\r\n";

using enum FileCall;

// The page a failure leaves: as the run found it (or none), or holding its first blocks.
constexpr int kAsFound = -1;

// One call of the run without faults, and what failing it comes to for most codes: the
// documented number of the code in the file call it counts as, reported at its step.
struct RunCall {
  Call call;
  std::string_view path;  // empty for the check of the current directory
  FileCall counts_as;
  std::optional<Step> step;  // none for a read of the list: the end test or the reading of a name
  int blocks;                // the blocks in the page when the call fails, or kAsFound
  bool message_shown = false;
};

constexpr std::string_view kL = kListName;
constexpr std::string_view kP = kPageName;

// The list opened and its size taken, then the page's open: the calls of every run.
const std::vector<RunCall> kUpToThePage{
    {Call::kCheckDirectory, "", kCurrentDirectory, Step::kOpenList, kAsFound},
    {Call::kOpen, kL, kOpenList, Step::kOpenList, kAsFound},
    {Call::kSeek, kL, kSeek, Step::kListSize, kAsFound},
    {Call::kSeek, kL, kSeek, Step::kListSize, kAsFound},
    {Call::kSeek, kL, kSeek, Step::kListSize, kAsFound},
    {Call::kCheckDirectory, "", kCurrentDirectory, Step::kOpenPage, kAsFound},
    {Call::kOpen, kP, kOpenPage, Step::kOpenPage, kAsFound},
};
// An existing page's length is taken to tell it from the list, and it is emptied on its open
// handle.
const std::vector<RunCall> kExistingPage{
    {Call::kSeek, kP, kSeek, Step::kOpenPage, kAsFound},
    {Call::kTruncate, kP, kEmptyPage, Step::kOpenPage, kAsFound},
};
// Without a page the open finds none and the page is created.
const std::vector<RunCall> kNewPage{
    {Call::kCreate, kP, kCreatePage, Step::kOpenPage, kAsFound},
};
// The list's three names in reads of 7 bytes, each block written as its name is read, the
// footer, the flush and the closes.
const std::vector<RunCall> kPageWritten{
    {Call::kRead, kL, kRead, std::nullopt, 0},
    {Call::kWrite, kP, kWrite, Step::kWriteEntry, 0},
    {Call::kRead, kL, kRead, std::nullopt, 1},
    {Call::kRead, kL, kRead, std::nullopt, 1},
    {Call::kWrite, kP, kWrite, Step::kWriteEntry, 1},
    {Call::kRead, kL, kRead, std::nullopt, 2},
    {Call::kRead, kL, kRead, std::nullopt, 2},
    {Call::kWrite, kP, kWrite, Step::kWriteEntry, 2},
    {Call::kRead, kL, kRead, std::nullopt, 3},
    {Call::kWrite, kP, kWrite, Step::kWriteFooter, 3},
    {Call::kFlush, kP, kFlush, Step::kClosePage, 4},
    {Call::kClose, kP, kClose, Step::kClosePage, 4, true},
    {Call::kClose, kL, kClose, Step::kCloseList, 4, true},
};

// The calls of the run, in order.
std::vector<RunCall> run_calls(bool page_exists) {
  std::vector<RunCall> run = kUpToThePage;
  const std::vector<RunCall>& opened = page_exists ? kExistingPage : kNewPage;
  run.insert(run.end(), opened.begin(), opened.end());
  run.insert(run.end(), kPageWritten.begin(), kPageWritten.end());
  return run;
}

// Where the page writer goes on after a failed open or creation of the page, by the kind of
// refusal, what the run comes to instead: it completes, or it reports the code's number in
// another call, or a number of its own. The calls after the failing one fail with the same code
// when the fault persists.
struct GoingOn {
  Call call;  // kOpen: the page's first open; kCreate: its creation
  Refusal refusal;
  bool persistent;
  bool page_exists;
  std::optional<FileCall> code_in;  // the code's number in this call, else `number`
  std::uint16_t number = 0;         // 0: the run completes
};

const std::vector<GoingOn> kGoingOn{
    // Created instead, or opened again when the creation finds the page there.
    {Call::kOpen, Refusal::kMissing, false, true, std::nullopt},
    {Call::kOpen, Refusal::kMissing, false, false, std::nullopt},
    // The creation fails with the code too.
    {Call::kOpen, Refusal::kMissing, true, true, kCreatePage},
    {Call::kOpen, Refusal::kMissing, true, false, kCreatePage},
    // Opened for writing only.
    {Call::kOpen, Refusal::kAccessRefused, false, true, std::nullopt},
    // The open for writing only finds no page.
    {Call::kOpen, Refusal::kAccessRefused, false, false, std::nullopt, error::kPathFileAccess},
    // Every access refused.
    {Call::kOpen, Refusal::kAccessRefused, true, true, kOpenPage},
    {Call::kOpen, Refusal::kAccessRefused, true, false, kOpenPage},
    // Opened through its name instead, and made where it is missing.
    {Call::kCreate, Refusal::kExists, false, false, std::nullopt},
    // That open fails with the code too.
    {Call::kCreate, Refusal::kExists, true, false, kCreatePage},
};

Refusal refusal_documented(int code) {
  const DocumentedRefusals& kinds = documented_refusals();
  const auto holds = [code](const std::vector<int>& codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  };
  if (holds(kinds.missing)) return Refusal::kMissing;
  if (holds(kinds.exists)) return Refusal::kExists;
  if (holds(kinds.access_refused)) return Refusal::kAccessRefused;
  return Refusal::kOther;
}

struct Expected {
  int number = 0;  // 0: the run completes
  std::optional<Step> step;
  int blocks;  // as RunCall::blocks
  bool message_shown;
  bool emptied = true;  // false where emptying the page was no failure but left it as it was
};

// What failing call `k` (from 0) of `run` with `code` comes to. A code that is no failure in its
// call lets the run go on as it would without it, to the next call, which fails with the code
// too when the fault persists.
Expected expect(const std::vector<RunCall>& run, std::size_t k, int code, bool persistent,
                bool page_exists) {
  const Expected completes{0, std::nullopt, 4, true};
  const RunCall& failing = run[k];
  for (const GoingOn& g : kGoingOn) {
    if (g.call == failing.call && failing.path == kP && g.refusal == refusal_documented(code) &&
        g.persistent == persistent && g.page_exists == page_exists) {
      if (!g.code_in && g.number == 0) return completes;
      return {g.code_in ? documented_number(*g.code_in, code) : g.number, failing.step,
              failing.blocks, false};
    }
  }
  const int number = documented_number(failing.counts_as, code);
  if (number == 0) {
    Expected going_on = persistent && k + 1 < run.size()
                            ? expect(run, k + 1, code, persistent, page_exists)
                            : completes;
    if (failing.counts_as == kEmptyPage) going_on.emptied = false;
    return going_on;
  }
  return {number, failing.step, failing.blocks, failing.message_shown};
}

void add_files(MemoryFileSystem& files, bool page_exists) {
  files.files[std::string{kListName}].bytes = kList;
  if (page_exists) files.files[std::string{kPageName}].bytes = kOldPage;
  files.max_read = 7;  // several reads, some of them in the middle of a name
}

std::string page_of(const MemoryFileSystem& files) {
  auto found = files.files.find(kPageName);
  return found == files.files.end() ? "<no page>" : found->second.bytes;
}

// The page that a failure leaves: its first blocks over what it held, where it was not emptied.
std::string page_left(const Expected& e, bool page_exists) {
  if (e.blocks == kAsFound) return page_exists ? kOldPage : "<no page>";
  std::string page;
  const std::vector<std::string> all = page_blocks(kNames);
  for (int i = 0; i < e.blocks; ++i) page += all[static_cast<std::size_t>(i)];
  if (!e.emptied && page.size() < kOldPage.size()) page += kOldPage.substr(page.size());
  return page;
}

std::string documented_text(int number) {
  for (const DocumentedText& entry : documented_texts()) {
    if (entry.number == number) return entry.text;
  }
  return "(no text documented for " + std::to_string(number) + ")";
}

void check_report(const std::string& output, const Expected& e) {
  if (e.number == 0) {
    EXPECT_EQ(output, "");
    return;
  }
  const auto report = parse_report(output);
  ASSERT_TRUE(report) << output;
  EXPECT_EQ(report->after, kPrompt);
  EXPECT_EQ(report->text, documented_text(e.number));
  EXPECT_EQ(std::stoi(report->group, nullptr, 16), kProgramGroup) << report->group;
  const auto step = static_cast<Step>(std::stoi(report->step, nullptr, 16));
  if (e.step) {
    EXPECT_EQ(step, *e.step) << report->step;
  } else {
    EXPECT_TRUE(step == Step::kListAtEnd || step == Step::kReadName) << report->step;
  }
}

TEST(FileFaults, EveryCallOfARunFailedInTurn) {
  for (bool page_exists : {true, false}) {
    const std::vector<RunCall> run = run_calls(page_exists);
    MemoryFileSystem clean_files;
    add_files(clean_files, page_exists);
    clean_files.record_calls = true;
    ASSERT_EQ(run_in_process(clean_files).exit_status, 0);
    ASSERT_EQ(page_of(clean_files), full_page(kNames));
    // The run makes the calls of its table.
    ASSERT_EQ(clean_files.log.size(), run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
      ASSERT_EQ(clean_files.log[i].call, run[i].call) << "call " << i + 1;
      ASSERT_EQ(clean_files.log[i].path, run[i].path) << "call " << i + 1;
    }

    for (int code : codes_to_try()) {
      for (bool persistent : {false, true}) {
        for (std::size_t k = 1; k <= run.size(); ++k) {
          SCOPED_TRACE(std::string(page_exists ? "page exists, " : "no page yet, ") + "code " +
                       std::to_string(code) + (persistent ? ", from call " : ", call ") +
                       std::to_string(k) + " of " + std::to_string(run.size()));
          MemoryFileSystem files;
          add_files(files, page_exists);
          const int failing = static_cast<int>(k);
          files.fault = [&](Call, int n) {
            return n == failing || (persistent && n > failing) ? code : 0;
          };
          const InProcessResult result = run_in_process(files);
          const Expected e = expect(run, k - 1, code, persistent, page_exists);

          check_report(result.output, e);
          EXPECT_EQ(result.exit_status, e.number);
          EXPECT_EQ(result.key_waits, e.number == 0 ? 0 : 1);
          // Restored at the end of every run, good or failed.
          EXPECT_EQ(result.settings_switched, 1);
          EXPECT_EQ(result.settings_restored, 1);
          EXPECT_EQ(result.process_prepared, 1);
          // Closed after the report, before the prompt waits.
          if (e.number != 0) {
            EXPECT_EQ(result.open_files_at_key_wait, 0);
          }
          EXPECT_EQ(page_of(files), page_left(e, page_exists));
          // The closing message comes after the footer and its flush, before the files are
          // closed; a failed run holds the terminal for its report and restores the terminal's
          // input before its prompt; the terminal is restored at the end of every run.
          EXPECT_EQ(result.console, std::string{e.message_shown ? kClosingLine : ""} +
                                        (e.number != 0 ? "[hold][restore input]" : "") +
                                        "[restore]");
          EXPECT_EQ(files.files.at(std::string{kListName}).bytes, kList);
          EXPECT_EQ(files.open_files, 0);
        }
      }
    }
  }
}

// A disk that fills up: the write stores what fits and then makes no progress.
TEST(FileFaults, AFullDiskKeepsTheBlocksWrittenAndThePartThatFitted) {
  const std::string full = full_page(kNames);
  const std::string first = page_blocks(kNames)[0];
  for (std::size_t size :
       {std::size_t{0}, std::size_t{10}, first.size(), first.size() + 1, full.size() - 1}) {
    SCOPED_TRACE(size);
    MemoryFileSystem files;
    add_files(files, true);
    files.max_file_size = size;
    const InProcessResult result = run_in_process(files);
    EXPECT_EQ(result.exit_status, error::kDiskFull);
    EXPECT_EQ(page_of(files), full.substr(0, size));
    EXPECT_NE(result.output.find("\r\nDisk full in module PIXPAGE  at address 5049:00"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(files.open_files, 0);
  }
}

}  // namespace
}  // namespace pixpage::testing

// Every file call of a run, failed in turn: for each call k of a run of a few names, the k-th
// call fails (once only, or from then on), and the run must end with exactly one report of the
// right error, the page holding exactly the blocks written before the failure, the list as it
// was, every file closed, and the error number as the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "fault/in_process_run.h"
#include "support/code_classes.h"
#include "support/memory_file_system.h"

namespace pixpage::testing {
namespace {

const std::string kList = "a.gif\r\nmy pic.gif\r\n\"c,d.gif\"\r\n";
const std::vector<std::string> kNames{"a.gif", "my pic.gif", "c,d.gif"};
const std::string kOldPage = "an older page";
constexpr std::string_view kClosingLine =
    "[colour 14]Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\n[colour 7]";
constexpr std::string_view kPrompt = "\r\nHit any key to return to system\r\n";

const std::map<int, std::string> kTexts{
    {error::kIllegalFunctionCall, "Illegal function call"},
    {error::kOutOfMemory, "Out of memory"},
    {error::kOutOfStringSpace, "Out of string space"},
    {error::kDeviceFault, "Device fault"},
    {error::kFileNotFound, "File not found"},
    {error::kDeviceIoError, "Device I/O error"},
    {error::kDiskFull, "Disk full"},
    {error::kInputPastEnd, "Input past end of file"},
    {error::kBadRecordNumber, "Bad record number"},
    {error::kTooManyFiles, "Too many files"},
    {error::kDeviceUnavailable, "Device unavailable"},
    {error::kPermissionDenied, "Permission denied"},
    {error::kDiskNotReady, "Disk not ready"},
    {error::kDiskMediaError, "Disk-media error"},
    {error::kPathFileAccess, "Path/File access error"},
    {error::kPathNotFound, "Path not found"},
};

struct Expected {
  int number = 0;              // 0: the run completes
  std::optional<Step> step;    // where the call tells it
  std::size_t blocks_written;  // entry blocks (and the footer as the last) in the page
  bool page_opened;
  bool message_shown;  // the page flushed, the closing message shown
};

bool is_page(const LoggedCall& record) {
  return record.path == kPageName;
}

// The outcome of failing call k (1-based) of `clean`, the calls of a run without faults.
Expected expect(const std::vector<LoggedCall>& clean, std::size_t k, const CodeClass& code_class,
                bool persistent, bool page_exists) {
  const CallNumbers& c = code_class.numbers;
  Expected e{};
  std::size_t page_emptied_call = 0;  // 1-based, the call that emptied or created the page
  std::size_t writes_before = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    // Without a page yet, the open fails and the creation opens it.
    if ((clean[i].call == Call::kTruncate || clean[i].call == Call::kCreate) && is_page(clean[i])) {
      page_emptied_call = i + 1;
    }
    if (clean[i].call == Call::kWrite && i + 1 < k) ++writes_before;
  }
  e.page_opened = page_emptied_call < k;
  e.blocks_written = writes_before;
  const LoggedCall& call = clean[k - 1];
  switch (call.call) {
    case Call::kCheckDirectory:
      e.number = error::kDeviceUnavailable;
      // Asked before each of the two files is opened.
      e.step = std::any_of(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(k - 1),
                           [](const LoggedCall& r) { return r.call == Call::kOpen; })
                   ? Step::kOpenPage
                   : Step::kOpenList;
      break;
    case Call::kOpen:
      if (!is_page(call)) {
        e.number = c.open_list, e.step = Step::kOpenList;
        break;
      }
      e.step = Step::kOpenPage;
      if (code_class.page_open == PageOpen::kFallsBack) {
        // Write-only access is tried next; it finds the page, or finds that there is none.
        e.number = persistent ? c.open_page : !page_exists ? error::kPathFileAccess : 0;
      } else if (code_class.page_open == PageOpen::kCreates) {
        // Created instead, or opened again when the creation finds that the page exists.
        e.number = persistent ? error::kPathFileAccess : 0;
      } else {
        e.number = c.open_page;
      }
      e.page_opened = e.number == 0;
      break;
    case Call::kCreate:
      e.step = Step::kOpenPage;
      if (code_class.page_open == PageOpen::kOpensAgain) {
        // The page is opened instead; the open finds none and creates it again.
        e.number = persistent ? c.open_page : 0;
        e.page_opened = e.number == 0;
      } else {
        e.number = c.create_page;
      }
      break;
    case Call::kSeek:
      // The page's length is taken when it is opened, to tell it from the list.
      e.number = c.seek, e.step = is_page(call) ? Step::kOpenPage : Step::kListSize;
      break;
    case Call::kTruncate:
      // No access left to fall back to, nor a page to create.
      e.number = c.open_page, e.step = Step::kOpenPage;
      break;
    case Call::kRead:
      e.number = c.read;  // in the end test or while a name is read
      break;
    case Call::kWrite:
      e.number = c.write;
      e.step = writes_before == kNames.size() ? Step::kWriteFooter : Step::kWriteEntry;
      break;
    case Call::kFlush:
      e.number = c.flush, e.step = Step::kClosePage;
      break;
    case Call::kClose:
      e.number = c.close, e.step = is_page(call) ? Step::kClosePage : Step::kCloseList;
      e.message_shown = true;
      break;
  }
  if (e.number == 0) e.blocks_written = kNames.size() + 1, e.message_shown = true;
  return e;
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

// The page after `blocks` blocks: entry blocks in order, the footer last.
std::string page_after(std::size_t blocks) {
  const std::string full = full_page(kNames);
  std::size_t length = 0;
  const std::vector<std::string> entries = entry_blocks(kNames);
  for (std::size_t i = 0; i < blocks; ++i) length += i < entries.size() ? entries[i].size() : 0;
  return blocks > entries.size() ? full : full.substr(0, length);
}

void check_report(const std::string& output, const Expected& e) {
  if (e.number == 0) {
    EXPECT_EQ(output, "");
    return;
  }
  const auto report = parse_report(output);
  ASSERT_TRUE(report) << output;
  EXPECT_EQ(report->after, kPrompt);
  EXPECT_EQ(report->text, kTexts.at(e.number));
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
    MemoryFileSystem clean_files;
    add_files(clean_files, page_exists);
    clean_files.record_calls = true;
    ASSERT_EQ(run_in_process(clean_files).exit_status, 0);
    ASSERT_EQ(page_of(clean_files), full_page(kNames));
    const std::vector<LoggedCall> clean = clean_files.log;

    for (const CodeClass& c : code_classes()) {
      for (int code : c.codes) {
        for (bool persistent : {false, true}) {
          for (std::size_t k = 1; k <= clean.size(); ++k) {
            SCOPED_TRACE(std::string(page_exists ? "page exists, " : "no page yet, ") + "code " +
                         std::to_string(code) + (persistent ? ", from call " : ", call ") +
                         std::to_string(k) + " of " + std::to_string(clean.size()));
            MemoryFileSystem files;
            add_files(files, page_exists);
            const int failing = static_cast<int>(k);
            files.fault = [&](Call, int n) {
              return n == failing || (persistent && n > failing) ? code : 0;
            };
            const InProcessResult result = run_in_process(files);
            const Expected e = expect(clean, k, c, persistent, page_exists);

            check_report(result.output, e);
            EXPECT_EQ(result.exit_status, e.number);
            EXPECT_EQ(result.key_waits, e.number == 0 ? 0 : 1);
            // Restored at the end of every run, good or failed.
            EXPECT_EQ(result.settings_switched, 1);
            EXPECT_EQ(result.settings_restored, 1);
            // Closed after the report, before the prompt waits.
            if (e.number != 0) {
              EXPECT_EQ(result.open_files_at_key_wait, 0);
            }
            if (e.page_opened) {
              EXPECT_EQ(page_of(files), page_after(e.blocks_written));
            } else {
              EXPECT_EQ(page_of(files), page_exists ? kOldPage : "<no page>");
            }
            // The closing message comes after the footer and its flush, before the files are
            // closed; a failed run holds the console for its report and restores the terminal's
            // input before its prompt; the screen is restored at the end of every run.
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
}

// A disk that fills up: the write stores what fits and then makes no progress.
TEST(FileFaults, AFullDiskKeepsTheBlocksWrittenAndThePartThatFitted) {
  const std::string full = full_page(kNames);
  const std::vector<std::string> entries = entry_blocks(kNames);
  for (std::size_t size : {std::size_t{0}, std::size_t{10}, entries[0].size(),
                           entries[0].size() + 1, full.size() - 1}) {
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

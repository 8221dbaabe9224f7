#include "generator/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "support/expect_failure.h"
#include "support/memory_file_system.h"
#include "support/plain_page.h"
#include "support/run_doubles.h"

namespace pixpage {
namespace {

using testing::Call;
using testing::expect_failure;
using testing::FixedClock;
using testing::MemoryFileSystem;
using testing::plain_entry_block;
using testing::plain_footer_block;
using testing::RecordingConsole;

constexpr platform::Date kDay{1999, 12, 31};

const std::string kClosing = "[colour 14]" + std::string{kClosingMessage} + "\n[colour 7]";
const std::string kEmpty = std::string{kEmptyListMessage} + "\n";

struct RunFixture {
  explicit RunFixture(std::string list, FixedClock day = FixedClock{kDay}) : clock(day) {
    fs.files["giffar.txt"].bytes = std::move(list);
  }
  void run() { driver.run(); }
  // Where in the log the first call of this kind on this file stands.
  std::ptrdiff_t first(Call call, std::string_view path) const {
    const auto found = std::find_if(fs.log.begin(), fs.log.end(), [&](const auto& logged) {
      return logged.call == call && logged.path == path;
    });
    EXPECT_NE(found, fs.log.end());
    return found - fs.log.begin();
  }
  bool page_touched() const {
    return std::any_of(fs.log.begin(), fs.log.end(),
                       [](const auto& logged) { return logged.path == "mygifs.htm"; });
  }

  MemoryFileSystem fs;
  FixedClock clock;
  std::string lines;  // what reached the console
  RecordingConsole console{lines};
  Driver driver{fs, clock, console};
};

TEST(Driver, NamesBecomeBlocksThenTheFooterThenTheClosingMessage) {
  RunFixture f("a.gif\r\nb.gif\r\n");
  f.fs.files["mygifs.htm"].bytes = std::string(1000, 'o');
  // What the page and the console held when the page was flushed.
  std::string page_at_flush;
  std::string lines_at_flush = "<no flush>";
  f.fs.fault = [&](Call call, int) {
    if (call == Call::kFlush) {
      page_at_flush = f.fs.files["mygifs.htm"].bytes;
      lines_at_flush = f.lines;
    }
    return 0;
  };
  f.run();
  EXPECT_EQ(f.fs.files["mygifs.htm"].bytes,
            plain_entry_block("a.gif") + plain_entry_block("b.gif") + plain_footer_block(kDay));
  EXPECT_EQ(f.lines, kClosing);
  // The page is opened once the list has passed its size test, and closed before the list.
  EXPECT_LT(f.first(Call::kSeek, "giffar.txt"), f.first(Call::kOpen, "mygifs.htm"));
  EXPECT_LT(f.first(Call::kOpen, "mygifs.htm"), f.first(Call::kRead, "giffar.txt"));
  EXPECT_LT(f.first(Call::kClose, "mygifs.htm"), f.first(Call::kClose, "giffar.txt"));
  // Flushed once, whole, before the message says that it can be viewed.
  EXPECT_EQ(f.fs.calls_of(Call::kFlush).size(), 1u);
  EXPECT_EQ(page_at_flush, f.fs.files["mygifs.htm"].bytes);
  EXPECT_EQ(lines_at_flush, "");
  EXPECT_LT(f.first(Call::kFlush, "mygifs.htm"), f.first(Call::kClose, "mygifs.htm"));
  EXPECT_EQ(f.fs.open_files, 0);
  EXPECT_EQ(f.fs.files["giffar.txt"].bytes, "a.gif\r\nb.gif\r\n");
}

TEST(Driver, ListOfFewerThanFiveBytesNeverTouchesThePage) {
  for (const char* list : {"", "a", "a.gi", "\r\n\r\n"}) {
    for (bool page_exists : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << ::testing::PrintToString(list) << ", page " << page_exists);
      RunFixture f(list);
      if (page_exists) f.fs.files["mygifs.htm"].bytes = "old page";
      f.run();
      EXPECT_EQ(f.lines, kEmpty);  // the colour is never changed
      EXPECT_FALSE(f.page_touched());
      EXPECT_EQ(f.fs.files.count("mygifs.htm"), page_exists ? 1u : 0u);
      if (page_exists) {
        EXPECT_EQ(f.fs.files["mygifs.htm"].bytes, "old page");
      }
      EXPECT_EQ(f.fs.open_files, 0);
      EXPECT_TRUE(f.fs.calls_of(Call::kRead).empty());  // decided on the size alone
    }
  }
}

TEST(Driver, ListOfFiveBytesIsRead) {
  struct FiveCase {
    std::string list;
    std::string page;
  };
  const std::vector<FiveCase> cases = {
      {"a.gif", plain_entry_block("a.gif") + plain_footer_block(kDay)},
      {"\x1A\x1A\x1A\x1A\x1A", plain_footer_block(kDay)},
      {"\r\n\r\n\r", plain_entry_block("") + plain_entry_block("") + plain_entry_block("") +
                         plain_footer_block(kDay)},
  };
  for (const FiveCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.list));
    RunFixture f(c.list);
    f.run();
    EXPECT_EQ(f.fs.files["mygifs.htm"].bytes, c.page);
    EXPECT_EQ(f.lines, kClosing);
  }
}

// A failure leaves the page with the blocks written so far, no footer and no message; the
// files are closed afterwards, and a close that fails then raises nothing: the run has been
// reported once.
TEST(Driver, FailureStopsTheRunWithThePageAsFarAsItGot) {
  RunFixture f("a.gif\r\n  ");
  EXPECT_EQ(expect_failure([&] { f.driver.run(); }).code, error::kInputPastEnd);
  EXPECT_EQ(f.fs.files["mygifs.htm"].bytes, plain_entry_block("a.gif"));
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(f.fs.open_files, 2);
  f.fs.fault = [](Call call, int) { return call == Call::kClose ? EIO : 0; };
  f.driver.close_quietly();  // a failure raised here would come back as an exception
  EXPECT_EQ(f.fs.calls_of(Call::kClose).size(), 2u);
  EXPECT_EQ(f.fs.open_files, 0);
}

// A clock with no date: the entry blocks are written, then the run ends before the footer,
// without the message.
TEST(Driver, ClockWithoutADateEndsTheRunBeforeTheFooter) {
  RunFixture f("a.gif\r\n", FixedClock{std::nullopt});
  const Failure failure = expect_failure([&] { f.driver.run(); });
  EXPECT_EQ(failure.code, error::kOverflow);
  EXPECT_EQ(failure.step, Step::kWriteFooter);
  EXPECT_EQ(f.fs.files["mygifs.htm"].bytes, plain_entry_block("a.gif"));
  EXPECT_TRUE(f.fs.calls_of(Call::kFlush).empty());
  EXPECT_TRUE(f.lines.empty());
}

TEST(Driver, MissingListFailsBeforeThePage) {
  MemoryFileSystem fs;
  FixedClock clock{kDay};
  std::string lines;
  RecordingConsole console{lines};
  Driver driver{fs, clock, console};
  const Failure failure = expect_failure([&] { driver.run(); });
  EXPECT_EQ(failure.code, error::kFileNotFound);
  EXPECT_EQ(failure.step, Step::kOpenList);
  EXPECT_TRUE(fs.files.empty());
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace pixpage

#include "generator/page_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generator/page_format.h"
#include "support/expect_failure.h"
#include "support/memory_file_system.h"
#include "support/plain_page.h"
#include "support/system_codes.h"

namespace pixpage {
namespace {

using testing::Call;
using testing::expect_failure;
using testing::MemoryFileSystem;
using testing::plain_entry_block;
using testing::plain_footer_block;

constexpr platform::Date kDay{2001, 3, 5};

std::string repeat(std::string_view piece, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += piece;
  return all;
}

struct PageFixture {
  std::string& page() { return fs.files.at("mygifs.htm").bytes; }
  std::vector<testing::LoggedCall> writes() const { return fs.calls_of(Call::kWrite); }

  MemoryFileSystem fs;
  PageWriter writer;
};

TEST(PageWriter, BlocksLandBackToBackFromTheFirstByte) {
  PageFixture f;
  f.fs.files["mygifs.htm"].bytes = std::string(5000, 'o');  // an older, longer page
  f.writer.open(f.fs);
  EXPECT_EQ(f.writer.write_position(), 1);
  EXPECT_TRUE(f.page().empty());

  const std::vector<std::string> names = {"a.gif", "", "my pic.gif", "a&b.gif"};
  std::string expected;
  for (const std::string& name : names) {
    f.writer.write_entry(name);
    expected += plain_entry_block(name);
    EXPECT_EQ(f.writer.write_position(), static_cast<std::int64_t>(expected.size()) + 1);
  }
  f.writer.write_footer(kDay);
  expected += plain_footer_block(kDay);
  f.writer.close();

  EXPECT_EQ(f.page(), expected);
  // One write per block, each at the byte after the one before.
  const auto writes = f.writes();
  ASSERT_EQ(writes.size(), names.size() + 1);
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(writes[i].offset, offset);
    EXPECT_EQ(writes[i].size, plain_entry_block(names[i]).size());
    offset += static_cast<std::int64_t>(writes[i].size);
  }
  EXPECT_EQ(writes.back().offset, offset);
  EXPECT_EQ(writes.back().size, 58 + kHomePageUrl.size());
  EXPECT_EQ(f.fs.open_files, 0);
}

TEST(PageWriter, MissingPageIsCreated) {
  PageFixture f;
  f.writer.open(f.fs);
  EXPECT_EQ(f.fs.calls_of(Call::kCreate, "mygifs.htm").size(), 1u);
  f.writer.write_entry("A.GIF");
  f.writer.write_footer(kDay);
  f.writer.close();
  EXPECT_EQ(f.page(), plain_entry_block("A.GIF") + plain_footer_block(kDay));
  EXPECT_EQ(f.page().size(), 61 + 58 + kHomePageUrl.size());
}

// The creation finds a page there after all: one that another run made, or a symbolic link to
// a file not made yet. It is opened through its name, made where it is missing, and emptied as
// any page found: it may be the list. Through a link into a folder that does not exist it is
// "Path not found", with no open tried again.
TEST(PageWriter, PageThatTheCreationFindsIsOpenedThroughItsName) {
  struct Case {
    int fails_with;  // the open of it
    std::uint16_t code;
  };
  for (const Case& c : {Case{0, 0}, Case{testing::code::kNoSuchFile, error::kPathNotFound}}) {
    SCOPED_TRACE(c.fails_with);
    PageFixture f;
    f.fs.fault = [&](Call call, int) {
      return call == Call::kCreate         ? testing::code::kFileExists
             : call == Call::kOpenOrCreate ? c.fails_with
                                           : 0;
    };
    if (c.code == 0) {
      f.writer.open(f.fs);
      f.writer.write_entry("a.gif");
      f.writer.close();
      EXPECT_EQ(f.page(), plain_entry_block("a.gif"));
      EXPECT_EQ(f.fs.calls_of(Call::kTruncate).size(), 1u);
    } else {
      const Failure failure = expect_failure([&] { f.writer.open(f.fs); });
      EXPECT_EQ(failure.code, c.code);
      EXPECT_EQ(failure.step, Step::kOpenPage);
    }
    EXPECT_EQ(f.fs.calls_of(Call::kOpen).size(), 1u);
    EXPECT_EQ(f.fs.calls_of(Call::kCreate).size(), 1u);
    EXPECT_EQ(f.fs.calls_of(Call::kOpenOrCreate).size(), 1u);
  }
}

// On Windows a name that begins with one separator is on the current folder's drive or share,
// which the open finds out; a name on another machine is written as it is.
TEST(PageWriter, PathsAreThoseOfTheSystem) {
  struct Case {
    bool windows;
    std::string folder;
    std::string name;
    std::string attribute;
  };
  const std::vector<Case> cases = {
      {true, "C:\\Users\\Bj\xC3\xB6rn", "\\pics\\a.gif", "/C:/pics/a.gif"},
      {true, "\\\\server\\share\\pics", "\\pics\\a.gif", "//server/share/pics/a.gif"},
      {true, "\\\\server\\share\\pics", "\\\\other\\pics\\a.gif", "//other/pics/a.gif"},
      {true, "", "\\pics\\a.gif", "/pics/a.gif"},
      {false, "C:\\Users", "\\pics\\a.gif", "%5Cpics%5Ca.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.name);
    PageFixture f;
    f.fs.windows_paths = c.windows;
    f.fs.folder = c.folder;
    f.writer.open(f.fs);
    f.writer.write_entry(c.name);
    f.writer.close();
    EXPECT_EQ(f.page(), "<IMG SRC=\"" + c.attribute + "\"><BR><A HREF=\"" + c.attribute +
                            "\" SRC=\"" + c.attribute + "\">" + c.name + "</A><P>");
  }
}

TEST(PageWriter, PageThatMayOnlyBeWrittenIsEmptiedAndWritten) {
  PageFixture f;
  f.fs.files["mygifs.htm"] = {"old page", true, false};
  f.writer.open(f.fs);
  f.writer.write_entry("a.gif");
  f.writer.close();
  EXPECT_EQ(f.page(), plain_entry_block("a.gif"));
}

// A page that may be the list under another name (a second mount's view of its file shows its
// length and bytes) is refused before anything is emptied, as is one of the list's length that
// cannot be read. No more of the page is read than it takes to tell it from the list.
TEST(PageWriter, PageThatMayBeTheListIsRefusedUntouched) {
  const std::string list = std::string(600, 'x') + "a.gif\r\n";  // more than one 512-byte read
  std::string late = list;
  late[601] = 'y';
  struct Case {
    const char* name;
    std::string page;
    bool readable;
    bool refused;
    std::size_t page_reads;
  };
  const std::vector<Case> cases{
      {"the list's bytes", list, true, true, 2},
      {"the list's length, but not its first byte", "y" + list.substr(1), true, false, 1},
      {"a difference after the first 512 bytes", late, true, false, 2},
      {"another length", list + "z", true, false, 0},
      {"the list's length, and may only be written", list, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageFixture f;
    f.fs.files["giffar.txt"].bytes = list;
    f.fs.files["mygifs.htm"] = {c.page, true, c.readable};
    const platform::OpenResult kept = f.fs.open("giffar.txt", platform::Access::kReadOnly);
    ASSERT_TRUE(kept.file);
    const auto length = static_cast<std::int64_t>(list.size());
    if (c.refused) {
      const Failure failure = expect_failure([&] { f.writer.open(f.fs, kept.file, length); });
      EXPECT_EQ(failure.code, error::kPermissionDenied);
      EXPECT_EQ(failure.step, Step::kOpenPage);
      EXPECT_EQ(f.page(), c.page);
      EXPECT_TRUE(f.fs.calls_of(Call::kTruncate).empty());
    } else {
      f.writer.open(f.fs, kept.file, length);
      EXPECT_EQ(f.page(), "");
    }
    EXPECT_EQ(f.fs.calls_of(Call::kRead, "mygifs.htm").size(), c.page_reads);
    EXPECT_EQ(f.fs.files.at("giffar.txt").bytes, list);
  }
}

// A page that may only be read opens without error and fails at its first block unchanged.
TEST(PageWriter, PageThatMayOnlyBeReadFailsAtTheFirstBlock) {
  for (bool with_name : {true, false}) {
    SCOPED_TRACE(with_name);
    PageFixture f;
    f.fs.files["mygifs.htm"] = {"old page", false, true};
    f.writer.open(f.fs);
    EXPECT_EQ(f.fs.calls_of(Call::kOpen, "mygifs.htm").size(), 3u);
    const Failure failure = expect_failure([&] {
      if (with_name) f.writer.write_entry("a.gif");
      f.writer.write_footer(kDay);
    });
    EXPECT_EQ(failure.code, error::kPathFileAccess);
    EXPECT_EQ(failure.step, with_name ? Step::kWriteEntry : Step::kWriteFooter);
    EXPECT_EQ(f.page(), "old page");
    EXPECT_EQ(f.writer.write_position(), 1);
  }
}

// A clock the system cannot turn into a date, or one before the year 0, gives no footer: the
// run ends with the page holding its entry blocks, the write position where they ended.
TEST(PageWriter, DateWithoutAStampEndsTheRunBeforeTheFooter) {
  for (const std::optional<platform::Date>& date :
       {std::optional<platform::Date>{}, std::optional<platform::Date>{{-1, 12, 31}}}) {
    SCOPED_TRACE(date ? "before the year 0" : "no date");
    PageFixture f;
    f.writer.open(f.fs);
    f.writer.write_entry("a.gif");
    const Failure failure = expect_failure([&] { f.writer.write_footer(date); });
    EXPECT_EQ(failure.code, error::kOverflow);
    EXPECT_EQ(failure.step, Step::kWriteFooter);
    EXPECT_EQ(f.writes().size(), 1u);
    EXPECT_EQ(f.page(), plain_entry_block("a.gif"));
    EXPECT_EQ(f.writer.write_position(),
              static_cast<std::int64_t>(plain_entry_block("a.gif").size()) + 1);
  }
}

// The limit is on the block as built, so names that need encoding reach it sooner.
TEST(PageWriter, BlockOfMoreThan32767BytesIsNotWritten) {
  struct LimitCase {
    std::string name;
    std::size_t block_size;  // 0: refused
  };
  const std::vector<LimitCase> cases = {
      {std::string(8181, 'n'), 32765},
      {std::string(8182, 'n'), 0},
      {std::string(20000, 'n'), 0},
      {std::string(3272, '#'), 3272 * 10 + 41},  // %23 three times, # once
      {std::string(3272, '#') + "n", 32765},
      {std::string(3272, '#') + "nn", 0},
      {std::string(3273, '#'), 0},
      {std::string(3271, '#') + "nnnn", 32767},
      {std::string(3272, '#') + "<", 0},  // 32,768: < takes 1 + 1 + 1 + 4 bytes
      // The longest name whose block fits whatever its bytes, and one byte more.
      {std::string(1422, '&'), 1422 * 20 + 41},
      {std::string(1423, '&'), 1423 * 20 + 41},
      {std::string(1636, '&'), 1636 * 20 + 41},  // &amp; in all four places
      {std::string(1637, '&'), 0},
      // A byte that is no part of a UTF-8 character: %80 three times and the byte itself.
      {std::string(3272, '\x80'), 3272 * 10 + 41},
      {std::string(3273, '\x80'), 0},
      // An emoji: four %XX three times and &#x1F600;.
      {repeat("\xF0\x9F\x98\x80", 727), 727 * 45 + 41},
      {repeat("\xF0\x9F\x98\x80", 728), 0},
      // /. in front of each of the three attribute values.
      {"//" + std::string(8178, 'n'), 32767},
      {"//" + std::string(8179, 'n'), 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name.size() << " bytes starting " << c.name[0]);
    PageFixture f;
    f.writer.open(f.fs);
    f.writer.write_entry("first.gif");
    const std::string first = plain_entry_block("first.gif");
    if (c.block_size != 0) {
      ASSERT_LE(c.block_size, kMaxBlockSize);
      f.writer.write_entry(c.name);
      ASSERT_EQ(f.writes().size(), 2u);
      EXPECT_EQ(f.writes()[1].size, c.block_size);
      EXPECT_EQ(f.page(), first + plain_entry_block(c.name));
    } else {
      const Failure failure = expect_failure([&] { f.writer.write_entry(c.name); });
      EXPECT_EQ(failure.code, error::kIllegalFunctionCall);
      EXPECT_EQ(failure.step, Step::kWriteEntry);
      EXPECT_EQ(f.writes().size(), 1u);  // nothing of this block
      EXPECT_EQ(f.page(), first);
    }
  }
}

// A full disk closes the page before the failure is reported; the page keeps what was written.
TEST(PageWriter, FullDiskClosesThePageBeforeTheReport) {
  for (int err : testing::code::kWriteDiskFull) {
    SCOPED_TRACE(err);
    PageFixture f;
    f.fs.fault = [&](Call call, int) {
      return call == Call::kWrite && f.writes().size() == 2 ? err : 0;
    };
    f.writer.open(f.fs);
    f.writer.write_entry("a.gif");
    const Failure failure = expect_failure([&] { f.writer.write_entry("b.gif"); });
    EXPECT_EQ(failure.code, error::kDiskFull);
    EXPECT_EQ(failure.step, Step::kWriteEntry);
    EXPECT_EQ(f.fs.open_files, 0);
    EXPECT_EQ(f.page(), plain_entry_block("a.gif"));
    // Closed once: the close after the report finds nothing left to close.
    f.writer.close_quietly();
    EXPECT_EQ(f.fs.calls_of(Call::kClose).size(), 1u);
  }
}

}  // namespace
}  // namespace pixpage

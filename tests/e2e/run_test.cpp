// The built tool, run in a directory of its own: list bytes in, page bytes and output out.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness/cross_build.h"
#include "harness/run_binary.h"
#include "harness/windows_build.h"
#include "support/list_cases.h"
#include "support/plain_page.h"

namespace pixpage::testing {
namespace {

using namespace std::string_literals;

const std::string kPageWritten = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n";
const std::string kNoFiles = "Inga filer funna!!!\r\n";

// Today's local date, found out here rather than by the tool's own clock.
platform::Date local_date() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The tool as it is started: the Linux build, the Windows build under Wine and a build for
// another architecture under its emulator when the environment names them
// (harness/windows_build.h, harness/cross_build.h). Every case of the table runs against each.
struct Tool {
  std::string name;
  std::vector<std::string> command;
  bool windows = false;
};

std::vector<Tool> tools() {
  std::vector<Tool> all{{"linux", {PIXPAGE_BINARY}}};
  if (const std::optional<WindowsBuild> windows = windows_build()) {
    all.push_back({"wine", windows->command("pixpage.exe"), true});
  }
  if (const std::optional<CrossBuild> cross = cross_build()) {
    all.push_back({"cross", cross->command("pixpage")});
  }
  return all;
}

void PrintTo(const Tool& tool, std::ostream* out) {
  *out << tool.name;
}

std::string tool_name(const ::testing::TestParamInfo<Tool>& info) {
  return info.param.name;
}

class Run : public ::testing::TestWithParam<Tool> {
 protected:
  // Runs the tool with `arguments` on `list` and checks that the list file is left as it was.
  RunResult run(const std::string& list, const std::vector<std::string>& arguments = {}) {
    dir_.write("giffar.txt", list);
    return run_here(arguments);
  }

  // Runs the tool in the test's directory as it stands.
  RunResult run_here(const std::vector<std::string>& arguments = {}) {
    return run_argv(command(arguments));
  }

  // Runs `argv`, which starts the tool, in the test's directory.
  RunResult run_argv(const std::vector<std::string>& argv) {
    const bool had_list = std::filesystem::is_regular_file(dir_.path() / "giffar.txt");
    const std::string list = had_list ? dir_.read("giffar.txt") : "";
    before_ = local_date();
    RunResult result = run_in(dir_.path(), argv);
    after_ = local_date();
    if (had_list) {
      EXPECT_EQ(dir_.read("giffar.txt"), list) << "the list file was changed";
    }
    return result;
  }

  std::vector<std::string> command(const std::vector<std::string>& arguments = {}) const {
    std::vector<std::string> all = GetParam().command;
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }

  // A shell that runs the tool as "$@" after `script`'s setting-up.
  std::vector<std::string> in_shell(const std::string& script) const {
    std::vector<std::string> all{"/bin/sh", "-c", script, "sh"};
    const std::vector<std::string> tool = command();
    all.insert(all.end(), tool.begin(), tool.end());
    return all;
  }

  // The entry blocks of `names` as the plain model of the page writes them on the tool's system.
  std::string blocks(const std::vector<std::string>& names) const {
    std::string all;
    for (const std::string& name : names) all += plain_entry_block(name, {GetParam().windows, {}});
    return all;
  }
  std::string block(const std::string& name) const { return blocks({name}); }

  // The page holds `entries` and the footer of the day the run was made on.
  void expect_page(const std::string& entries) const {
    ASSERT_TRUE(dir_.exists("mygifs.htm"));
    const std::string page = dir_.read("mygifs.htm");
    if (page == entries + plain_footer_block(after_)) return;
    EXPECT_EQ(page, entries + plain_footer_block(before_));
  }

  void expect_written(const RunResult& result, const std::string& entries) const {
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, kPageWritten);
    EXPECT_EQ(result.output.size(), 57u);
    expect_page(entries);
  }

  TempDir dir_;
  platform::Date before_;
  platform::Date after_;
};

// The lists of the list reader's tests: those of 5 bytes or more give their names as blocks, a
// shorter one no page.
TEST_P(Run, ListBytesGiveTheirNamesAsBlocks) {
  for (const ListCase& c : list_cases()) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    std::filesystem::remove(dir_.path() / "mygifs.htm");
    const RunResult result = run(c.bytes);
    if (c.bytes.size() >= 5) {
      expect_written(result, blocks(c.names));
    } else {
      EXPECT_EQ(result.output, kNoFiles);
      EXPECT_FALSE(dir_.exists("mygifs.htm"));
    }
  }
}

TEST_P(Run, OnlySpacesAfterTheLastNameFailsAfterItsBlock) {
  const RunResult result = run("a.gif\r\n  ");
  EXPECT_NE(result.output.find("Input past end of file"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Alla gif-filer"), std::string::npos);
  EXPECT_EQ(dir_.read("mygifs.htm"), block("a.gif"));
}

TEST_P(Run, ListOfFewerThanFiveBytesLeavesThePageAlone) {
  const std::string old_page = "an older page\0with every byte\xFF"s;
  for (const std::string& list : {""s, "a"s, "a.gi"s, "\r\n\r\n"s}) {
    for (bool page_exists : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << ::testing::PrintToString(list) << " page " << page_exists);
      std::filesystem::remove(dir_.path() / "mygifs.htm");
      if (page_exists) dir_.write("mygifs.htm", old_page);
      const RunResult result = run(list);
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(result.output, kNoFiles);
      EXPECT_EQ(result.output.size(), 21u);
      EXPECT_EQ(dir_.exists("mygifs.htm"), page_exists);
      if (page_exists) {
        EXPECT_EQ(dir_.read("mygifs.htm"), old_page);
      }
    }
  }
}

TEST_P(Run, ListOfFiveBytesIsRead) {
  expect_written(run("a.gif"), block("a.gif"));
}

TEST_P(Run, FiveEndOfFileMarksGiveTheFooterAlone) {
  expect_written(run("\x1A\x1A\x1A\x1A\x1A"), "");
}

TEST_P(Run, ExistingPageIsReplacedWhole) {
  for (std::size_t old_size : {100000u, 3u}) {
    SCOPED_TRACE(old_size);
    dir_.write("mygifs.htm", std::string(old_size, 'o'));
    expect_written(run("a.gif\r\n"), block("a.gif"));
  }
}

TEST_P(Run, MissingPageIsCreatedAsAnOrdinaryWritableFile) {
  expect_written(run("a.gif\r\n"), block("a.gif"));
  const auto status = std::filesystem::status(dir_.path() / "mygifs.htm");
  EXPECT_EQ(status.type(), std::filesystem::file_type::regular);
  EXPECT_NE(status.permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
}

TEST_P(Run, NameOf8181BytesIsTheLongestThatFitsABlock) {
  const std::string longest(8181, 'n');
  expect_written(run("a.gif\r\n" + longest + "\r\n"), block("a.gif") + block(longest));
  EXPECT_EQ(block(longest).size(), 32765u);
}

TEST_P(Run, NameOf8182BytesEndsTheRunWithTheEarlierBlocksWritten) {
  const RunResult result = run("a.gif\r\n" + std::string(8182, 'n') + "\r\nb.gif\r\n");
  EXPECT_NE(result.output.find("Illegal function call"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Alla gif-filer"), std::string::npos);
  EXPECT_EQ(dir_.read("mygifs.htm"), block("a.gif"));  // no footer either
}

// Names that a browser would read otherwise than as the file they name, each on a line of its
// own, quoted where it holds a comma or a line feed or begins or ends with a space.
TEST_P(Run, NamesAreEncodedForTheBrowser) {
  const std::vector<std::string> names = {
      "my pic.gif",
      "sub/a.gif",
      "a\tb.gif",
      "pic.gif\t",  // a trailing tab stays
      "a\nb.gif",
      "a,b.gif",
      "a&b.gif",
      "&amp;.gif",
      "a\"b.gif",
      "it's.gif",
      "<b>.gif",
      "#1.gif",
      "100%.gif",
      "why?.gif",
      "a:b.gif",
      "a\\b.gif",  // on Windows a separator
      ";^`{}[].gif",
      "x|y.gif",
      " lead.gif",
      "trail.gif ",
      "\xC3\xA5.gif",
      // A byte that is no part of a UTF-8 character stands in the link text as it is.
      "\xE5.gif",
      "\xC9T\xC9.GIF",
      "\xCF\xF0\xE8\xE2\xE5\xF2.gif",
      "del\x7F.gif",
      "\xE6\x97\xA5\xE6\x9C\xAC.gif",
      "\xF0\x9F\x98\x80.gif",
      "\x80\x81\x9F.gif",
      "\xC0\xAF\xED\xA0\x80.gif",
      "caf\xC3\xA9 \xE5\xE4\xF6.gif",
      // A URL stays that URL; what only looks like one does not.
      "http://example.com/pics/a.gif",
      "HTTPS://example.com/a b.gif?x=1&y=%41#top",
      "file:///srv/p/a.gif",
      "http:/one-slash.gif",
      "1http://x.gif",
      "ftp://h/a.gif",
      "javascript://%0Aalert(1)",
      "my%20pic.gif",
      "//evil.example/x.gif",
      " //evil.example/x.gif",
      "sub//x.gif",
  };
  std::string list;
  for (const std::string& name : names) {
    const bool quoted =
        name.find_first_of(",\n") != std::string::npos || name.front() == ' ' || name.back() == ' ';
    list += (quoted ? "\"" + name + "\"" : name) + "\r\n";
  }
  expect_written(run(list), blocks(names));
}

// The lists that the usual tools write, in a folder that holds älg.gif, båt.gif and sjö.gif and
// the folders Björn and sub with a.gif in each. A mark says how a list is written, on both
// systems; on Windows a name in a code page, a relative path and a full one name their files,
// where Linux keeps the bytes (its names are bytes), and \ is a separator.
TEST_P(Run, ListsAsTheUsualToolsWriteThem) {
  const bool windows = GetParam().windows;
  for (const char* name : {"\xC3\xA4lg.gif", "b\xC3\xA5t.gif", "sj\xC3\xB6.gif"}) {
    dir_.write(name, "GIF89a");
  }
  for (const char* folder : {"Bj\xC3\xB6rn", "sub"}) {
    std::filesystem::create_directory(dir_.path() / folder);
    dir_.write(std::string{folder} + "/a.gif", "GIF89a");
  }
  const std::vector<std::string> utf8 = {"\xC3\xA4lg.gif", "b\xC3\xA5t.gif", "sj\xC3\xB6.gif"};
  struct ToolCase {
    std::string how;
    std::string list;
    std::vector<std::string> linux_names;  // the names as the tool reads them on each system
    std::vector<std::string> windows_names;
  };
  const std::vector<ToolCase> cases = {
      {"dir /b in a Command Prompt (code page 850)",
       "\x84lg.gif\r\nb\x86t.gif\r\nsj\x94.gif\r\n",
       {"\x84lg.gif", "b\x86t.gif", "sj\x94.gif"},
       utf8},
      {"Windows PowerShell 5.1",
       "\xFF\xFE\xE4\0l\0g\0.\0g\0i\0f\0\r\0\n\0b\0\xE5\0t\0.\0g\0i\0f\0\r\0\n\0"
       "s\0j\0\xF6\0.\0g\0i\0f\0\r\0\n\0"s,
       utf8, utf8},
      {"UTF-16 big-endian",
       "\xFE\xFF\0\xE4\0l\0g\0.\0g\0i\0f\0\r\0\n\0b\0\xE5\0t\0.\0g\0i\0f\0\r\0\n"
       "\0s\0j\0\xF6\0.\0g\0i\0f\0\r\0\n"s,
       utf8, utf8},
      {"Notepad, UTF-8 with BOM",
       "\xEF\xBB\xBF\xC3\xA4lg.gif\r\nb\xC3\xA5t.gif\r\nsj\xC3\xB6.gif\r\n", utf8, utf8},
      {"Notepad, ANSI (windows-1252)",
       "\xE4lg.gif\r\nb\xE5t.gif\r\nsj\xF6.gif\r\n",
       {"\xE4lg.gif", "b\xE5t.gif", "sj\xF6.gif"},
       utf8},
      {"UTF-8", "\xC3\xA4lg.gif\r\nb\xC3\xA5t.gif\r\nsj\xC3\xB6.gif\r\n", utf8, utf8},
      {"dir /s /b",
       "C:\\pics\\a.gif\r\nd:/my pics/b.gif\r\n",
       {"C:\\pics\\a.gif", "d:/my pics/b.gif"},
       {"C:\\pics\\a.gif", "d:/my pics/b.gif"}},
      // Relative paths, typed or listed in a subfolder, in code page 850 and in UTF-8.
      {"relative paths",
       "Bj\x94rn\\a.gif\r\nBj\xC3\xB6rn\\a.gif\r\nsub\\a.gif\r\n",
       {"Bj\x94rn\\a.gif", "Bj\xC3\xB6rn\\a.gif", "sub\\a.gif"},
       {"Bj\xC3\xB6rn\\a.gif", "Bj\xC3\xB6rn\\a.gif", "sub\\a.gif"}},
      // A name in a code page that names no file stays as it was.
      {"no such file", "\x84x.gif\r\n", {"\x84x.gif"}, {"\x84x.gif"}},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.how);
    expect_written(run(c.list), blocks(windows ? c.windows_names : c.linux_names));
  }
}

// The list as Wine's own `dir /b` writes it, in the code page of its locale; Windows's writes
// in the console's. The names come in the order of the folder.
TEST_P(Run, ListOfDirInACommandPromptNamesEveryFile) {
  if (!GetParam().windows) GTEST_SKIP() << "a Windows tool's list, for the Windows build";
  const std::vector<std::string> files = {"\xC3\xA4lg.gif", "b\xC3\xA5t.gif", "sj\xC3\xB6.gif"};
  for (const std::string& name : files) dir_.write(name, "GIF89a");
  const RunResult dir = run_in(
      dir_.path(), {windows_build()->wine.string(), "cmd", "/c", "dir /b *.gif > giffar.txt"});
  ASSERT_EQ(dir.exit_status, 0) << dir.output;
  const std::string list = dir_.read("giffar.txt");
  const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  ASSERT_TRUE(std::any_of(list.begin(), list.end(), high)) << "the list is ASCII";
  // Each line by the ASCII around its one letter of a code page, as its file's name has them
  // around the two bytes of that letter's UTF-8.
  std::string entries;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find("\r\n", at);
    const std::string line = list.substr(at, end - at);
    for (const std::string& name : files) {
      const auto letter = std::find_if(line.begin(), line.end(), high);
      const std::string before{line.begin(), letter};
      const std::string after{letter + (letter != line.end()), line.end()};
      if (name.size() == before.size() + 2 + after.size() && name.starts_with(before) &&
          name.ends_with(after)) {
        entries += block(name);
      }
    }
    at = end + 2;
  }
  expect_written(run_here(), entries);
}

TEST_P(Run, ArgumentsAreIgnored) {
  const RunResult result = run("a.gif\r\n", {"--help", "-x", "other.txt"});
  expect_written(result, block("a.gif"));
}

// Output that nobody reads costs nothing: the whole page is written and the run ends normally.
TEST_P(Run, ClosedOutputStillWritesTheWholePage) {
  dir_.write("giffar.txt", "a.gif\r\nb.gif\r\n");
  before_ = local_date();
  const RunResult result = run_with_closed_output(dir_.path(), command());
  after_ = local_date();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
  expect_page(block("a.gif") + block("b.gif"));
  EXPECT_EQ(dir_.read("giffar.txt"), "a.gif\r\nb.gif\r\n");
}

TEST_P(Run, OutputToAFileHoldsTheMessageLineAlone) {
  struct OutputCase {
    std::string list;
    std::string output;
  };
  for (const OutputCase& c : {OutputCase{"a.gif\r\n", kPageWritten}, OutputCase{"a", kNoFiles}}) {
    SCOPED_TRACE(c.list);
    dir_.write("giffar.txt", c.list);
    const RunResult result = run_argv(in_shell("exec \"$@\" >out.txt"));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(dir_.read("out.txt"), c.output);
  }
}

// Standard output redirected into the list or the page: the message or the report would land
// in the file. Nothing is written to standard output then, whichever way the handle came; the
// status still tells the outcome. A list too short for a page leaves the page out of the run,
// and output into a file of its name is output into a file like any other.
TEST_P(Run, StandardOutputThatIsTheListOrThePageGetsNothing) {
  const std::string old_page = "an older page";
  struct List {
    std::string name;
    std::string bytes;
    int status;
    std::string entries;  // the page's, followed by the footer when the status is 0
  };
  const std::vector<List> lists{
      {"good", "a.gif\r\nb.gif\r\nc.gif\r\n", 0, blocks({"a.gif", "b.gif", "c.gif"})},
      {"short", "a", 0, ""},
      {"failing", "a.gif\r\n   ", 62, block("a.gif")},  // nothing but spaces where a name starts
  };
  struct Redirection {
    std::string shell;       // as a shell writes it
    std::string short_page;  // the page after a short list, the message in it
    std::string held_page;   // the page as the redirection left it, when it goes to the page
  };
  const std::vector<Redirection> redirections{
      {">> giffar.txt", old_page, ""},
      {"> mygifs.htm", kNoFiles, ""},
      // Over the first bytes of the older page, which are fewer.
      {"1<> mygifs.htm", kNoFiles, old_page},
      {">> mygifs.htm", old_page + kNoFiles, old_page},
  };
  // The tool started by a shell here, and pixpage.exe also by the Windows shell, which opens
  // the file itself and hands the handle on.
  using Way = std::function<std::vector<std::string>(const std::string& redirection)>;
  std::vector<std::pair<std::string, Way>> ways{{"shell", [&](const std::string& redirection) {
                                                   return in_shell("\"$@\" " + redirection +
                                                                   "; echo $?");
                                                 }}};
  if (GetParam().windows) {
    std::string windows_path = "Z:" + GetParam().command.back();
    std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
    // What Wine's own programs say on standard error is no output of the tool.
    ways.push_back({"cmd", [this, windows_path](const std::string& redirection) {
                      return std::vector<std::string>{
                          "/bin/sh", "-c",
                          "\"$0\" cmd /c \"$1 " + redirection + "\" 2>/dev/null; echo $?",
                          GetParam().command.front(), windows_path};
                    }});
  }
  for (const auto& [way, command] : ways) {
    for (const Redirection& r : redirections) {
      // The Windows shell has no redirection for reading and writing.
      if (way == "cmd" && r.shell.starts_with("1<>")) continue;
      for (const List& list : lists) {
        SCOPED_TRACE(way + ": " + r.shell + ", " + list.name + " list");
        dir_.write("giffar.txt", list.bytes);
        dir_.write("mygifs.htm", old_page);
        const RunResult result = run_argv(command(r.shell));
        const std::string page = dir_.read("mygifs.htm");
        if (list.name == "short") {
          EXPECT_EQ(result.output, "0\n");
          EXPECT_EQ(page, r.short_page);
        } else if (way == "cmd" && r.shell.ends_with("mygifs.htm")) {
          // Wine's shell shares the file of a redirection for reading alone: the page opens
          // for reading only, and its first block fails.
          EXPECT_EQ(result.output, "75\n");
          EXPECT_EQ(page, r.held_page);
        } else if (list.status == 0) {
          EXPECT_EQ(result.output, "0\n");
          expect_page(list.entries);
        } else {
          EXPECT_EQ(result.output, std::to_string(list.status) + "\n");
          EXPECT_EQ(page, list.entries);
        }
      }
    }
  }
}

// Files the tool opens must not take the place of a closed standard handle, or the message
// line would land in the page.
TEST_P(Run, ClosedStandardHandlesLeaveThePageIntact) {
  for (const std::string closing : {"<&- >&-", "<&- >&- 2>&-", ">&- 2>&-"}) {
    SCOPED_TRACE(closing);
    dir_.write("giffar.txt", "a.gif\r\n");
    const RunResult result = run_argv(in_shell("exec \"$@\" " + closing));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "");
    expect_page(block("a.gif"));
  }
}

// The null device as the page takes every block and keeps nothing to flush: the run ends as
// usual.
TEST_P(Run, PageThatIsTheNullDeviceIsWrittenAndNotFlushed) {
  std::filesystem::create_symlink("/dev/null", dir_.path() / "mygifs.htm");
  const RunResult result = run("a.gif\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, kPageWritten);
  EXPECT_EQ(std::filesystem::read_symlink(dir_.path() / "mygifs.htm"), "/dev/null");
}

// A directory in place of the list is no list: the run ends before the page is touched.
TEST_P(Run, ListThatIsADirectoryLeavesThePageAlone) {
  std::filesystem::create_directory(dir_.path() / "giffar.txt");
  dir_.write("mygifs.htm", "old page");
  const RunResult result = run_here();
  // Windows refuses to open a directory as a file with "access denied".
  const char* text = GetParam().windows ? "Path/File access error" : "File not found";
  EXPECT_NE(result.output.find(text), std::string::npos) << result.output;
  EXPECT_EQ(dir_.read("mygifs.htm"), "old page");
}

// A page that leads to the list, by a symbolic or a hard link, would empty the list it is made
// from; the run refuses it and leaves the list whole.
TEST_P(Run, PageThatIsTheListIsRefused) {
  const std::string list = "a.gif\r\nb.gif\r\n";
  for (bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    std::filesystem::remove(dir_.path() / "mygifs.htm");
    dir_.write("giffar.txt", list);
    if (symbolic) {
      std::filesystem::create_symlink("giffar.txt", dir_.path() / "mygifs.htm");
    } else {
      std::filesystem::create_hard_link(dir_.path() / "giffar.txt", dir_.path() / "mygifs.htm");
    }
    const RunResult result = run(list);
    EXPECT_EQ(result.exit_status, 70);
    EXPECT_NE(result.output.find("Permission denied"), std::string::npos) << result.output;
  }
}

// A page that is a symbolic link to a file not made yet (a page kept in a web folder) is made
// where the link points, as a shell's > makes it; a link into a folder that does not exist is
// "Path not found" at once, the link left as it was.
TEST_P(Run, PageThatIsALinkToAFileNotMadeYetIsMadeThroughIt) {
  std::filesystem::create_directory(dir_.path() / "web");
  std::filesystem::create_symlink("web/page.htm", dir_.path() / "mygifs.htm");
  expect_written(run("a.gif\r\n"), block("a.gif"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "mygifs.htm"));
  EXPECT_EQ(dir_.read("web/page.htm"), dir_.read("mygifs.htm"));

  std::filesystem::remove(dir_.path() / "mygifs.htm");
  std::filesystem::create_symlink("nodir/page.htm", dir_.path() / "mygifs.htm");
  const RunResult result = run("a.gif\r\n");
  EXPECT_EQ(result.exit_status, 76);
  EXPECT_NE(result.output.find("Path not found in module PIXPAGE  at address 5049:0050"),
            std::string::npos)
      << result.output;
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "nodir"));
  EXPECT_EQ(std::filesystem::read_symlink(dir_.path() / "mygifs.htm"), "nodir/page.htm");
}

// Cases of one system only.
class RunOnLinux : public Run {};

// A directory whose full name is longer than PATH_MAX is as good a place as any other. The
// shell makes it and goes there one level at a time, then copies the page back up. (Windows
// holds a current directory of at most MAX_PATH characters: no program starts in one longer.)
TEST_P(RunOnLinux, DirectoryWithALongNameIsAPlaceLikeAnyOther) {
  const std::string script =
      "top=$(pwd); level=$(printf '%0200d' 0); i=0\n"
      "while [ $i -lt 25 ]; do mkdir $level && cd -P $level || exit 99; i=$((i + 1)); done\n"
      "printf 'a.gif\\r\\n' > giffar.txt\n"
      "\"$@\"; status=$?\n"
      "cp mygifs.htm \"$top/mygifs.htm\"\n"
      "cd \"$top\" && rm -rf $level\n"
      "exit $status\n";
  const RunResult result = run_argv(in_shell(script));
  expect_written(result, block("a.gif"));
}

TEST_P(Run, MissingListLeavesNoPage) {
  const RunResult result = run_here();
  EXPECT_EQ(result.exit_status, 53);
  EXPECT_NE(result.output.find("File not found"), std::string::npos) << result.output;
  EXPECT_FALSE(dir_.exists("mygifs.htm"));
  EXPECT_FALSE(dir_.exists("giffar.txt"));
}

INSTANTIATE_TEST_SUITE_P(Tools, Run, ::testing::ValuesIn(tools()), tool_name);
INSTANTIATE_TEST_SUITE_P(Tools, RunOnLinux, ::testing::Values(tools().front()), tool_name);

}  // namespace
}  // namespace pixpage::testing

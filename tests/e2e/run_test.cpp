// The built tool, run in a directory of its own: list bytes in, page bytes and output out.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generator/page_format.h"
#include "support/cross_build.h"
#include "support/run_binary.h"
#include "support/windows_build.h"

namespace pixpage::testing {
namespace {

using namespace std::string_literals;

const std::string kPageWritten = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n";
const std::string kNoFiles = "Inga filer funna!!!\r\n";

// An entry block from what stands in the three attributes and in the link text.
std::string block(std::string_view attribute, std::string_view text) {
  return "<IMG SRC=\""s.append(attribute) + "\"><BR><A HREF=\"" + std::string{attribute} +
         "\" SRC=\"" + std::string{attribute} + "\">" + std::string{text} + "</A><P>";
}

std::string plain(std::string_view name) {
  return block(name, name);
}

std::string blocks(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& name : names) all += plain(name);
  return all;
}

// Today's local date, found out here rather than by the tool's own clock.
platform::Date local_date() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string footer(const platform::Date& date) {
  return "<P><FONT SIZE=\"-2\">" + std::string{format_date_stamp(date).view()} + "<A HREF=\"" +
         std::string{kHomePageUrl} + "\"> PIXPAGE v 1.0</A>";
}

// The tool as it is started: the Linux build, the Windows build under Wine and a build for
// another architecture under its emulator when the environment names them
// (support/windows_build.h, support/cross_build.h). Every case of the table runs against each.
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

  // The page holds `entries` and the footer of the day the run was made on.
  void expect_page(const std::string& entries) const {
    ASSERT_TRUE(dir_.exists("mygifs.htm"));
    const std::string page = dir_.read("mygifs.htm");
    if (page == entries + footer(after_)) return;
    EXPECT_EQ(page, entries + footer(before_));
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

struct ListCase {
  std::string list;
  std::vector<std::string> names;
};

TEST_P(Run, ListBytesGiveTheirNamesAsBlocks) {
  const std::vector<ListCase> cases = {
      {"A.GIF\r\nB.GIF\r\n", {"A.GIF", "B.GIF"}},
      {"a.gif", {"a.gif"}},
      {"a.gif\nb.gif\n", {"a.gifb.gif"}},
      {"a.gif\rb.gif", {"a.gif", "b.gif"}},
      {"a.gif\r\n\nb.gif", {"a.gif", "b.gif"}},
      {"a.gif\r\n\r\nb.gif", {"a.gif", "", "b.gif"}},
      {"a.gif\n\rb.gif", {"a.gifb.gif"}},
      {"a.gif,b.gif\r\n", {"a.gif", "b.gif"}},
      {"a,,b\r\n", {"a", "", "b"}},
      {"a.gif,", {"a.gif"}},
      {"a.gif,\r\n", {"a.gif", ""}},
      {"  \tmy pic.gif  \r\n", {"my pic.gif"}},
      {"\"my pic, 1.gif\"\r\n", {"my pic, 1.gif"}},
      {"\"x\" , \"y\"\r\n", {"x", "y"}},
      {"\"abc\"def\r\n", {"abc", "def"}},
      {"\t\"ab\"cd\r\n", {"ab"}},
      {" \t \r\n", {""}},
      {"a\0bcd"s, {"abcd"}},
      {"a.gif\r\nb.gif\r\n\n", {"a.gif", "b.gif", ""}},
      {"a.gif\r\n\x1A"
       "b.gif\r\n",
       {"a.gif"}},
      {"\x1A"
       "abcd\r\n",
       {}},
      {"\x1A\x1A\x1A\x1A\x1A", {}},
      {std::string(300, 'x') + "\r\n", {std::string(300, 'x')}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.list));
    std::filesystem::remove(dir_.path() / "mygifs.htm");
    expect_written(run(c.list), blocks(c.names));
  }
}

// An unclosed quote runs to the end of the data, line ends included.
TEST_P(Run, UnclosedQuoteTakesTheRestOfTheList) {
  const RunResult result = run("\"abc\r\ndef\r\n");
  expect_written(result, block("abc%0D%0Adef%0D%0A", "abc\r\ndef\r\n"));
}

TEST_P(Run, OnlySpacesAfterTheLastNameFailsAfterItsBlock) {
  const RunResult result = run("a.gif\r\n  ");
  EXPECT_NE(result.output.find("Input past end of file"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Alla gif-filer"), std::string::npos);
  EXPECT_EQ(dir_.read("mygifs.htm"), plain("a.gif"));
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
  expect_written(run("a.gif"), plain("a.gif"));
}

TEST_P(Run, FiveEndOfFileMarksGiveTheFooterAlone) {
  expect_written(run("\x1A\x1A\x1A\x1A\x1A"), "");
}

TEST_P(Run, ExistingPageIsReplacedWhole) {
  for (std::size_t old_size : {100000u, 3u}) {
    SCOPED_TRACE(old_size);
    dir_.write("mygifs.htm", std::string(old_size, 'o'));
    expect_written(run("a.gif\r\n"), plain("a.gif"));
  }
}

TEST_P(Run, MissingPageIsCreatedAsAnOrdinaryWritableFile) {
  expect_written(run("a.gif\r\n"), plain("a.gif"));
  const auto status = std::filesystem::status(dir_.path() / "mygifs.htm");
  EXPECT_EQ(status.type(), std::filesystem::file_type::regular);
  EXPECT_NE(status.permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
}

TEST_P(Run, NameOf8181BytesIsTheLongestThatFitsABlock) {
  const std::string longest(8181, 'n');
  expect_written(run("a.gif\r\n" + longest + "\r\n"), plain("a.gif") + plain(longest));
  EXPECT_EQ(plain(longest).size(), 32765u);
}

TEST_P(Run, NameOf8182BytesEndsTheRunWithTheEarlierBlocksWritten) {
  const RunResult result = run("a.gif\r\n" + std::string(8182, 'n') + "\r\nb.gif\r\n");
  EXPECT_NE(result.output.find("Illegal function call"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Alla gif-filer"), std::string::npos);
  EXPECT_EQ(dir_.read("mygifs.htm"), plain("a.gif"));  // no footer either
}

TEST_P(Run, NamesAreEncodedForTheBrowser) {
  struct EncodingCase {
    std::string line;  // as it stands in the list
    std::string attribute;
    std::string text;
    std::string windows_attribute = {};  // where Windows differs: \ is a separator there
  };
  const std::vector<EncodingCase> cases = {
      {"my pic.gif", "my pic.gif", "my pic.gif"},
      {"sub/a.gif", "sub/a.gif", "sub/a.gif"},
      {"a\tb.gif", "a%09b.gif", "a\tb.gif"},
      {"pic.gif\t", "pic.gif%09", "pic.gif\t"},  // a trailing tab stays
      {"\"a\nb.gif\"", "a%0Ab.gif", "a\nb.gif"},
      {"\"a,b.gif\"", "a,b.gif", "a,b.gif"},
      {"a&b.gif", "a&amp;b.gif", "a&amp;b.gif"},
      {"&amp;.gif", "&amp;amp;.gif", "&amp;amp;.gif"},
      {"a\"b.gif", "a%22b.gif", "a\"b.gif"},
      {"it's.gif", "it's.gif", "it's.gif"},
      {"<b>.gif", "<b>.gif", "&lt;b&gt;.gif"},
      {"#1.gif", "%231.gif", "#1.gif"},
      {"100%.gif", "100%25.gif", "100%.gif"},
      {"why?.gif", "why%3F.gif", "why?.gif"},
      {"a:b.gif", "a%3Ab.gif", "a:b.gif"},
      {"a\\b.gif", "a%5Cb.gif", "a\\b.gif", "a/b.gif"},
      {";^`{}[].gif", ";^`{}[].gif", ";^`{}[].gif"},
      {"x|y.gif", "x%7Cy.gif", "x|y.gif"},
      {"\" lead.gif\"", "%20lead.gif", " lead.gif"},
      {"\"trail.gif \"", "trail.gif%20", "trail.gif "},
      {"\xC3\xA5.gif", "%C3%A5.gif", "&#xE5;.gif"},
      // A byte that is no part of a UTF-8 character stands in the link text as it is.
      {"\xE5.gif", "%E5.gif", "\xE5.gif"},
      {"\xC9T\xC9.GIF", "%C9T%C9.GIF", "\xC9T\xC9.GIF"},
      {"\xCF\xF0\xE8\xE2\xE5\xF2.gif", "%CF%F0%E8%E2%E5%F2.gif", "\xCF\xF0\xE8\xE2\xE5\xF2.gif"},
      {"del\x7F.gif", "del%7F.gif", "del\x7F.gif"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.gif", "%E6%97%A5%E6%9C%AC.gif", "&#x65E5;&#x672C;.gif"},
      {"\xF0\x9F\x98\x80.gif", "%F0%9F%98%80.gif", "&#x1F600;.gif"},
      {"\x80\x81\x9F.gif", "%80%81%9F.gif", "\x80\x81\x9F.gif"},
      {"\xC0\xAF\xED\xA0\x80.gif", "%C0%AF%ED%A0%80.gif", "\xC0\xAF\xED\xA0\x80.gif"},
      {"caf\xC3\xA9 \xE5\xE4\xF6.gif", "caf%C3%A9 %E5%E4%F6.gif", "caf&#xE9; \xE5\xE4\xF6.gif"},
      // A URL stays that URL; what only looks like one does not.
      {"http://example.com/pics/a.gif", "http://example.com/pics/a.gif",
       "http://example.com/pics/a.gif"},
      {"HTTPS://example.com/a b.gif?x=1&y=%41#top",
       "HTTPS://example.com/a%20b.gif?x=1&amp;y=%41#top",
       "HTTPS://example.com/a b.gif?x=1&amp;y=%41#top"},
      {"file:///srv/p/a.gif", "file:///srv/p/a.gif", "file:///srv/p/a.gif"},
      {"http:/one-slash.gif", "http%3A/one-slash.gif", "http:/one-slash.gif"},
      {"1http://x.gif", "1http%3A//x.gif", "1http://x.gif"},
      {"ftp://h/a.gif", "ftp%3A//h/a.gif", "ftp://h/a.gif"},
      {"javascript://%0Aalert(1)", "javascript%3A//%250Aalert(1)", "javascript://%0Aalert(1)"},
      {"my%20pic.gif", "my%2520pic.gif", "my%20pic.gif"},
      {"//evil.example/x.gif", "/.//evil.example/x.gif", "//evil.example/x.gif",
       "//evil.example/x.gif"},
      {"\" //evil.example/x.gif\"", "%20//evil.example/x.gif", " //evil.example/x.gif"},
      {"sub//x.gif", "sub//x.gif", "sub//x.gif"},
  };
  std::string list;
  std::string entries;
  for (const EncodingCase& c : cases) {
    list += c.line + "\r\n";
    const bool windows = GetParam().windows && !c.windows_attribute.empty();
    entries += block(windows ? c.windows_attribute : c.attribute, c.text);
  }
  expect_written(run(list), entries);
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
  const std::string utf8 = block("%C3%A4lg.gif", "&#xE4;lg.gif") +
                           block("b%C3%A5t.gif", "b&#xE5;t.gif") +
                           block("sj%C3%B6.gif", "sj&#xF6;.gif");
  struct ToolCase {
    std::string how;
    std::string list;
    std::string linux_entries;
    std::string windows_entries;
  };
  const std::vector<ToolCase> cases = {
      {"dir /b in a Command Prompt (code page 850)", "\x84lg.gif\r\nb\x86t.gif\r\nsj\x94.gif\r\n",
       block("%84lg.gif", "\x84lg.gif") + block("b%86t.gif", "b\x86t.gif") +
           block("sj%94.gif", "sj\x94.gif"),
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
      {"Notepad, ANSI (windows-1252)", "\xE4lg.gif\r\nb\xE5t.gif\r\nsj\xF6.gif\r\n",
       block("%E4lg.gif", "\xE4lg.gif") + block("b%E5t.gif", "b\xE5t.gif") +
           block("sj%F6.gif", "sj\xF6.gif"),
       utf8},
      {"UTF-8", "\xC3\xA4lg.gif\r\nb\xC3\xA5t.gif\r\nsj\xC3\xB6.gif\r\n", utf8, utf8},
      {"dir /s /b", "C:\\pics\\a.gif\r\nd:/my pics/b.gif\r\n",
       block("C%3A%5Cpics%5Ca.gif", "C:\\pics\\a.gif") +
           block("d%3A/my pics/b.gif", "d:/my pics/b.gif"),
       block("/C:/pics/a.gif", "C:\\pics\\a.gif") + block("/d:/my pics/b.gif", "d:/my pics/b.gif")},
      // Relative paths, typed or listed in a subfolder, in code page 850 and in UTF-8.
      {"relative paths", "Bj\x94rn\\a.gif\r\nBj\xC3\xB6rn\\a.gif\r\nsub\\a.gif\r\n",
       block("Bj%94rn%5Ca.gif", "Bj\x94rn\\a.gif") +
           block("Bj%C3%B6rn%5Ca.gif", "Bj&#xF6;rn\\a.gif") + block("sub%5Ca.gif", "sub\\a.gif"),
       block("Bj%C3%B6rn/a.gif", "Bj&#xF6;rn\\a.gif") +
           block("Bj%C3%B6rn/a.gif", "Bj&#xF6;rn\\a.gif") + block("sub/a.gif", "sub\\a.gif")},
      // A name in a code page that names no file stays as it was.
      {"no such file", "\x84x.gif\r\n", block("%84x.gif", "\x84x.gif"),
       block("%84x.gif", "\x84x.gif")},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.how);
    expect_written(run(c.list), windows ? c.windows_entries : c.linux_entries);
  }
}

// The list as Wine's own `dir /b` writes it, in the code page of its locale; Windows's writes
// in the console's. The names come in the order of the folder.
TEST_P(Run, ListOfDirInACommandPromptNamesEveryFile) {
  if (!GetParam().windows) GTEST_SKIP() << "a Windows tool's list, for the Windows build";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"\xC3\xA4lg.gif", block("%C3%A4lg.gif", "&#xE4;lg.gif")},
      {"b\xC3\xA5t.gif", block("b%C3%A5t.gif", "b&#xE5;t.gif")},
      {"sj\xC3\xB6.gif", block("sj%C3%B6.gif", "sj&#xF6;.gif")},
  };
  for (const auto& [name, entry] : files) dir_.write(name, "GIF89a");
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
    for (const auto& [name, entry] : files) {
      const auto letter = std::find_if(line.begin(), line.end(), high);
      const std::string before{line.begin(), letter};
      const std::string after{letter + (letter != line.end()), line.end()};
      if (name.size() == before.size() + 2 + after.size() && name.starts_with(before) &&
          name.ends_with(after)) {
        entries += entry;
      }
    }
    at = end + 2;
  }
  expect_written(run_here(), entries);
}

TEST_P(Run, ArgumentsAreIgnored) {
  const RunResult result = run("a.gif\r\n", {"--help", "-x", "other.txt"});
  expect_written(result, plain("a.gif"));
}

// Output that nobody reads costs nothing: the whole page is written and the run ends normally.
TEST_P(Run, ClosedOutputStillWritesTheWholePage) {
  dir_.write("giffar.txt", "a.gif\r\nb.gif\r\n");
  before_ = local_date();
  const RunResult result = run_with_closed_output(dir_.path(), command());
  after_ = local_date();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
  expect_page(plain("a.gif") + plain("b.gif"));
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
      {"failing", "a.gif\r\n   ", 62, plain("a.gif")},  // nothing but spaces where a name starts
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
    expect_page(plain("a.gif"));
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
  expect_written(run("a.gif\r\n"), plain("a.gif"));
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
  expect_written(result, plain("a.gif"));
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

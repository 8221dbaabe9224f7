#include "generator/name_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace pixpage {
namespace {

using testing::MemoryFileSystem;

// A Windows file system as the reading sees it (support/memory_file_system.h): a reading of a
// few bytes in each code page, as MultiByteToWideChar gives it, and the lead bytes of 932.
void make_windows(MemoryFileSystem& files, platform::CodePages pages,
                  const std::vector<std::string>& names) {
  files.windows_paths = true;
  files.code_page_numbers = pages;
  files.characters = {
      {{850, "\x84"}, "\xC3\xA4"},  // ä
      {{850, "\x86"}, "\xC3\xA5"},  // å
      {{850, "\x94"}, "\xC3\xB6"},  // ö
      {{850, "\x8F"}, "\xC3\x85"},  // Å
      {{850, "\xF6"}, "\xC3\xB7"},  // ÷
      {{437, "\x84"}, "\xC3\xA4"},         {{1252, "\xE4"}, "\xC3\xA4"},
      {{1252, "\xE5"}, "\xC3\xA5"},        {{1252, "\xF6"}, "\xC3\xB6"},
      {{1252, "\x84"}, "\xE2\x80\x9E"},     // „
      {{1252, "\x94"}, "\xE2\x80\x9D"},     // ”
      {{932, "\x95\x5C"}, "\xE8\xA1\xA8"},  // 表
      {{932, "\x83\x5C"}, "\xE3\x82\xBD"},  // ソ
  };
  files.lead_bytes[932] = "\x81\x83\x95\xE0";
  for (const std::string& name : names) files.files[name];
}

struct ReadingCase {
  platform::CodePages pages;
  std::string bytes;
  std::string name;
  std::vector<std::string> queried;
};

TEST(NameReading, ANameNotUtf8IsReadInTheCodePageThatNamesAFile) {
  const std::string alg_850 = "\x84lg.gif";
  const std::string alg_1252 = "\xE4lg.gif";
  const std::string alg = "\xC3\xA4lg.gif";
  const platform::CodePages console{850, 850, 1252};
  const std::vector<ReadingCase> cases = {
      // dir /b in a Command Prompt: the console's code page names the file.
      {console, alg_850, alg, {alg}},
      // Notepad's "ANSI": the console's reading names nothing (ä is 84 there), the ANSI one does.
      {console, alg_1252, alg, {alg}},
      // No console: the OEM code page stands in for it.
      {{0, 437, 1252}, alg_850, alg, {alg}},
      // Where no reading names a file the bytes stay; the console's reading is asked first.
      {console, "\x84x.gif", "\x84x.gif", {"\xC3\xA4x.gif", "\xE2\x80\x9Ex.gif"}},
      // A console in UTF-8 reads nothing; the ANSI code page is tried once, not twice.
      {{65001, 850, 1252}, alg_1252, alg, {alg}},
      {{1252, 850, 1252}, "\x84x.gif", "\x84x.gif", {"\xE2\x80\x9Ex.gif"}},
      {{850, 850, 65001}, alg_1252, alg_1252, {}},
      // UTF-8 is read as it is, without a query.
      {console, alg, alg, {}},
      {console, "plain.gif", "plain.gif", {}},
      {console, "sub\\a.gif", "sub\\a.gif", {}},
      // A name too long to give a block is not read.
      {console, std::string(8182, '\x84'), std::string(8182, '\x84'), {}},
      // Where file names are bytes there is no code page.
      {{}, alg_850, alg_850, {}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(c.bytes) << " console "
                                      << c.pages.console_output << " ansi " << c.pages.ansi);
    MemoryFileSystem files;
    make_windows(files, c.pages, {alg, "\xE2\x80\x9D.gif"});
    NameReading reading(files);
    EXPECT_EQ(reading.read(c.bytes), c.name);
    EXPECT_EQ(files.queried, c.queried);
  }
}

// A path, relative or full, is read as a plain name is, with one query of the whole path; a
// name on another machine, or in a namespace of the system's own, is never queried (a query
// could reach over the network or open a device) and is read in the console's code page; a URL
// is neither read nor queried.
TEST(NameReading, PathsAreReadWholeAndANameOnAnotherMachineIsNeverQueried) {
  const platform::CodePages console{850, 850, 1252};
  const std::string bjorn = "Bj\xC3\xB6rn\\a.gif";
  const std::string full = "C:\\Users\\Bj\xC3\xB6rn\\Pictures\\\xC3\x85sa och Per\\a.gif";
  const std::vector<ReadingCase> cases = {
      {console, "Bj\x94rn\\a.gif", bjorn, {bjorn}},
      {console, "C:\\Users\\Bj\x94rn\\Pictures\\\x8Fsa och Per\\a.gif", full, {full}},
      // Notepad's "ANSI", after the console's reading named nothing.
      {console, "Bj\xF6rn\\a.gif", bjorn, {"Bj\xC3\xB7rn\\a.gif", bjorn}},
      // On the current drive, and relative to a drive's folder.
      {console, "\\Bj\x94rn\\a.gif", "\\" + bjorn, {"\\" + bjorn}},
      {console, "C:Bj\x94rn\\a.gif", "C:" + bjorn, {"C:" + bjorn}},
      // Never queried.
      {console, "\\\\server\\share\\Bj\x94rn\\a.gif", "\\\\server\\share\\" + bjorn, {}},
      {console, "//server/share/Bj\x94rn/a.gif", "//server/share/Bj\xC3\xB6rn/a.gif", {}},
      {console, "\\/server\\\x84.gif", "\\/server\\\xC3\xA4.gif", {}},
      {console, "/\\server\\\x84.gif", "/\\server\\\xC3\xA4.gif", {}},
      {console, "\\\\?\\C:\\\x84.gif", "\\\\?\\C:\\\xC3\xA4.gif", {}},
      {console, "\\\\.\\COM1\\\x84", "\\\\.\\COM1\\\xC3\xA4", {}},
      // With no character in the console's code page, or with a console in UTF-8, it keeps its
      // bytes.
      {console, "\\\\server\\\xFF.gif", "\\\\server\\\xFF.gif", {}},
      {{65001, 850, 1252}, "\\\\server\\\xE4.gif", "\\\\server\\\xE4.gif", {}},
      // A URL.
      {console, "http://example.com/\x84.gif", "http://example.com/\x84.gif", {}},
      {console, "FILE://server/\x84.gif", "FILE://server/\x84.gif", {}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    MemoryFileSystem files;
    make_windows(files, c.pages, {bjorn, full, "\\" + bjorn, "C:" + bjorn});
    // On the share too: were it asked after, it would be found.
    files.files["\\\\server\\share\\" + bjorn];
    NameReading reading(files);
    EXPECT_EQ(reading.read(c.bytes), c.name);
    EXPECT_EQ(files.queried, c.queried);
  }
}

// A name that no reading names keeps its bytes, with the lead bytes of the console's code page,
// by which the page finds its \: in 932 the 5C of 表 is no separator. A name read is UTF-8 and
// has none.
TEST(NameReading, ANameThatKeepsItsBytesKeepsTheLeadBytesOfTheConsole) {
  MemoryFileSystem files;
  make_windows(files, {932, 932, 932}, {"\xE8\xA1\xA8.gif"});
  NameReading reading(files);
  EXPECT_EQ(reading.read("\x95\x5C.gif"), "\xE8\xA1\xA8.gif");
  EXPECT_EQ(&reading.lead_bytes(), &kNoLeadBytes);
  EXPECT_EQ(reading.read("\x95\x5C\\\x83\x5C.gif"), "\x95\x5C\\\x83\x5C.gif");
  const LeadBytes& lead = reading.lead_bytes();
  EXPECT_TRUE(lead[0x95] && lead[0x83] && lead[0x81]);
  EXPECT_FALSE(lead[0x5C] || lead[0xB1] || lead['a']);
  // They are the name's: the next name, UTF-8, has none.
  EXPECT_EQ(reading.read("plain.gif"), "plain.gif");
  EXPECT_EQ(&reading.lead_bytes(), &kNoLeadBytes);
  EXPECT_EQ(files.queried,
            (std::vector<std::string>{"\xE8\xA1\xA8.gif", "\xE8\xA1\xA8\\\xE3\x82\xBD.gif"}));
  // In a code page without characters of two bytes, none.
  MemoryFileSystem swedish;
  make_windows(swedish, {850, 850, 1252}, {});
  NameReading in_850(swedish);
  EXPECT_EQ(in_850.read("\x84x.gif"), "\x84x.gif");
  EXPECT_EQ(in_850.lead_bytes(), kNoLeadBytes);
}

// The reading of the first code page that names a file wins, though the second names one too.
TEST(NameReading, TheFirstReadingThatNamesAFileIsTheName) {
  MemoryFileSystem files;
  make_windows(files, {850, 850, 1252}, {"\xC3\xB6.gif", "\xE2\x80\x9D.gif"});
  NameReading reading(files);
  EXPECT_EQ(reading.read("\x94.gif"), "\xC3\xB6.gif");
  files.files.erase("\xC3\xB6.gif");
  EXPECT_EQ(reading.read("\x94.gif"), "\xE2\x80\x9D.gif");
}

}  // namespace
}  // namespace pixpage

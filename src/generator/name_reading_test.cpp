#include "generator/name_reading.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pixpage {
namespace {

// A Windows file system as the reading sees it: its code pages, a reading of a few bytes in
// each (what MultiByteToWideChar gives for them), and the names of the folder's files.
class CodePageFileSystem final : public platform::FileSystem {
 public:
  platform::OpenResult open(std::string_view, platform::Access) override { return {}; }
  platform::OpenResult create(std::string_view) override { return {}; }
  platform::OpenResult open_or_create(std::string_view) override { return {}; }
  int check_current_directory() override { return 0; }
  void write_standard_output(std::string_view) override {}

  bool has_drives() const override { return true; }
  platform::CodePages code_pages() const override { return pages; }
  std::string_view to_utf8(unsigned code_page, std::string_view bytes,
                           std::span<char> out) const override {
    std::string utf8;
    for (const char byte : bytes) {
      const auto found = characters.find({code_page, byte});
      if (found != characters.end()) {
        utf8 += found->second;
      } else if (static_cast<unsigned char>(byte) < 0x80) {
        utf8 += byte;
      } else {
        return {};  // no character of this code page
      }
    }
    if (utf8.size() > out.size()) return {};
    utf8.copy(out.data(), utf8.size());
    return {out.data(), utf8.size()};
  }
  bool names_a_file(std::string_view name) override {
    queried.emplace_back(name);
    return files.contains(std::string{name});
  }

  platform::CodePages pages;
  std::map<std::pair<unsigned, char>, std::string> characters = {
      {{850, '\x84'}, "\xC3\xA4"},  // ä
      {{850, '\x86'}, "\xC3\xA5"},  // å
      {{850, '\x94'}, "\xC3\xB6"},  // ö
      {{437, '\x84'}, "\xC3\xA4"},      {{1252, '\xE4'}, "\xC3\xA4"},
      {{1252, '\xE5'}, "\xC3\xA5"},     {{1252, '\x84'}, "\xE2\x80\x9E"},  // „
      {{1252, '\x94'}, "\xE2\x80\x9D"},                                    // ”
  };
  std::set<std::string> files;
  std::vector<std::string> queried;
};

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
  const std::string alg_quoted_1252 = "\xE2\x80\x9Elg.gif";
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
      // UTF-8, and paths, are read as they are without a query.
      {console, alg, alg, {}},
      {console, "plain.gif", "plain.gif", {}},
      {console, "sub\\\x84lg.gif", "sub\\\x84lg.gif", {}},
      {console, "sub/\x84lg.gif", "sub/\x84lg.gif", {}},
      {console, "C:\x84lg.gif", "C:\x84lg.gif", {}},
      // A name too long for one component names no file of the folder.
      {console, std::string(511, '\x84'), std::string(511, '\x84'), {}},
      // Where file names are bytes there is no code page.
      {{}, alg_850, alg_850, {}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(c.bytes) << " console "
                                      << c.pages.console_output << " ansi " << c.pages.ansi);
    CodePageFileSystem files;
    files.pages = c.pages;
    files.files = {alg, "\xE2\x80\x9D.gif"};
    NameReading reading(files);
    EXPECT_EQ(reading.read(c.bytes), c.name);
    EXPECT_EQ(files.queried, c.queried);
  }
}

// The reading of the first code page that names a file wins, though the second names one too.
TEST(NameReading, TheFirstReadingThatNamesAFileIsTheName) {
  CodePageFileSystem files;
  files.pages = {850, 850, 1252};
  files.files = {"\xC3\xB6.gif", "\xE2\x80\x9D.gif"};
  NameReading reading(files);
  EXPECT_EQ(reading.read("\x94.gif"), "\xC3\xB6.gif");
  files.files.erase("\xC3\xB6.gif");
  EXPECT_EQ(reading.read("\x94.gif"), "\xE2\x80\x9D.gif");
}

}  // namespace
}  // namespace pixpage

#include "generator/page_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/plain_page.h"

namespace pixpage {
namespace {

using namespace std::string_literals;

std::string entry_block(std::string_view name, Drives drives = Drives::kNone) {
  static BlockBuffer buffer;
  return std::string{build_entry_block(buffer, name, drives)};
}

// The block as the four places of the name make it up.
std::string block_of(std::string_view attribute, std::string_view text) {
  std::string block = "<IMG SRC=\"";
  block += attribute;
  block += "\"><BR><A HREF=\"";
  block += attribute;
  block += "\" SRC=\"";
  block += attribute;
  block += "\">";
  block += text;
  block += "</A><P>";
  return block;
}

TEST(PageFormat, EntryBlockOfAPlainName) {
  EXPECT_EQ(entry_block("A.GIF"),
            "<IMG SRC=\"A.GIF\"><BR><A HREF=\"A.GIF\" SRC=\"A.GIF\">A.GIF</A><P>");
  EXPECT_EQ(entry_block("A.GIF").size(), 61u);
  EXPECT_EQ(entry_block(""), "<IMG SRC=\"\"><BR><A HREF=\"\" SRC=\"\"></A><P>");
  EXPECT_EQ(entry_block("").size(), 41u);
}

// Every byte that needs no encoding in either place is copied as it is: 4n + 41 bytes. A space
// is one of them between other bytes.
TEST(PageFormat, BytesThatNeedNoEncodingAreCopied) {
  std::string name;
  for (int byte = 0x21; byte <= 0x7E; ++byte) {
    if (std::string_view{"\"#%:?\\|&<>"}.find(static_cast<char>(byte)) == std::string_view::npos)
      name.push_back(static_cast<char>(byte));
  }
  name.insert(10, " ");
  const std::string block = entry_block(name);
  EXPECT_EQ(block.size(), 4 * name.size() + 41);
  EXPECT_EQ(block, block_of(name, name));
}

struct EncodingCase {
  std::string name;
  std::string attribute;  // in SRC, HREF and SRC
  std::string text;       // the link text
};

TEST(PageFormat, NamesAreEncodedForTheBrowser) {
  const std::vector<EncodingCase> cases = {
      {"my pic.gif", "my pic.gif", "my pic.gif"},
      {"sub/a.gif", "sub/a.gif", "sub/a.gif"},
      {"a&b.gif", "a&amp;b.gif", "a&amp;b.gif"},
      {"&amp;.gif", "&amp;amp;.gif", "&amp;amp;.gif"},
      {"say \"hi\".gif", "say %22hi%22.gif", "say \"hi\".gif"},
      {"#1.gif", "%231.gif", "#1.gif"},
      {"100%.gif", "100%25.gif", "100%.gif"},
      {"a:b.gif", "a%3Ab.gif", "a:b.gif"},
      {"why?.gif", "why%3F.gif", "why?.gif"},
      {"a\\b.gif", "a%5Cb.gif", "a\\b.gif"},
      {"<b>.gif", "<b>.gif", "&lt;b&gt;.gif"},
      {"it's.gif", "it's.gif", "it's.gif"},
      {";^`{}~!$()*+,=@[].gif", ";^`{}~!$()*+,=@[].gif", ";^`{}~!$()*+,=@[].gif"},
      // Firefox reads a letter and | as a drive.
      {"x|y.gif", "x%7Cy.gif", "x|y.gif"},
      {"|", "%7C", "|"},
      {"a\tb.gif", "a%09b.gif", "a\tb.gif"},
      {"a\r\nb.gif", "a%0D%0Ab.gif", "a\r\nb.gif"},
      {"\0\x01\x1F "s, "%00%01%1F%20"s, "\0\x01\x1F "s},
      // Browsers drop blanks at either end of a URL; those inside stay.
      {" lead.gif", "%20lead.gif", " lead.gif"},
      {"trail.gif ", "trail.gif%20", "trail.gif "},
      {"  both  .gif  ", "%20%20both  .gif%20%20", "  both  .gif  "},
      {"   ", "%20%20%20", "   "},
      {" &\xC3\xA9 ", "%20&amp;%C3%A9%20", " &amp;&#xE9; "},
      {"\t a \t", "%09 a %09", "\t a \t"},
      {"\x7F", "%7F", "\x7F"},
      {"&<>\"#", "&amp;<>%22%23", "&amp;&lt;&gt;\"#"},
      {"$;=x&.gif", "$;=x&amp;.gif", "$;=x&amp;.gif"},  // bytes beside the special ones first
      // UTF-8 in the link text: each well-formed sequence as its code point.
      {"\xC3\xA5.gif", "%C3%A5.gif", "&#xE5;.gif"},
      {"caf\xC3\xA9", "caf%C3%A9", "caf&#xE9;"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC", "&#x65E5;&#x672C;"},
      {"\xF0\x9F\x98\x80", "%F0%9F%98%80", "&#x1F600;"},
      {"\xC2\x80\xDF\xBF", "%C2%80%DF%BF", "&#x80;&#x7FF;"},
      {"\xE0\xA0\x80\xEF\xBF\xBF", "%E0%A0%80%EF%BF%BF", "&#x800;&#xFFFF;"},
      {"\xED\x9F\xBF\xEE\x80\x80", "%ED%9F%BF%EE%80%80", "&#xD7FF;&#xE000;"},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "%F0%90%80%80%F4%8F%BF%BF", "&#x10000;&#x10FFFF;"},
      // Every other byte from 0x80 up as its windows-1252 character, the undefined ones as
      // themselves.
      {"\xE5.gif", "%E5.gif", "&#xE5;.gif"},
      {"\x80\x9F\xA0\xFF", "%80%9F%A0%FF", "&#x20AC;&#x178;&#xA0;&#xFF;"},
      {"\x81\x8D\x8F\x90\x9D", "%81%8D%8F%90%9D", "&#x81;&#x8D;&#x8F;&#x90;&#x9D;"},
      {"\x83\x88\x8A\x99", "%83%88%8A%99", "&#x192;&#x2C6;&#x160;&#x2122;"},
      {"\xC0\x80", "%C0%80", "&#xC0;&#x20AC;"},                              // overlong
      {"\xC1\xBF", "%C1%BF", "&#xC1;&#xBF;"},                                // overlong
      {"\xE0\x9F\xBF", "%E0%9F%BF", "&#xE0;&#x178;&#xBF;"},                  // overlong
      {"\xF0\x8F\xBF\xBF", "%F0%8F%BF%BF", "&#xF0;&#x8F;&#xBF;&#xBF;"},      // overlong
      {"\xED\xA0\x80", "%ED%A0%80", "&#xED;&#xA0;&#x20AC;"},                 // a surrogate
      {"\xF4\x90\x80\x80", "%F4%90%80%80", "&#xF4;&#x90;&#x20AC;&#x20AC;"},  // above U+10FFFF
      {"\xF5\x80\x80\x80", "%F5%80%80%80", "&#xF5;&#x20AC;&#x20AC;&#x20AC;"},
      {"\xE6\x97", "%E6%97", "&#xE6;&#x2014;"},  // cut short at the end
      {"\xF0\x9F\x98", "%F0%9F%98", "&#xF0;&#x178;&#x2DC;"},
      {"\xF0\x9F\x98"
       "A",
       "%F0%9F%98A", "&#xF0;&#x178;&#x2DC;A"},
      {"\xE6\x97"
       "A\xC3",
       "%E6%97A%C3", "&#xE6;&#x2014;A&#xC3;"},  // cut short inside
      {"\xC3\xC3\xA9", "%C3%C3%A9", "&#xC3;&#xE9;"},
      {"\xE5\xAB\xFF\x80", "%E5%AB%FF%80", "&#xE5;&#xAB;&#xFF;&#x20AC;"},
      {"a&\xC3\xA9<", "a&amp;%C3%A9<", "a&amp;&#xE9;&lt;"},
      // A name that a browser would read as another host stays a path on this one.
      {"//evil.example/x.gif", "/.//evil.example/x.gif", "//evil.example/x.gif"},
      {"//", "/.//", "//"},
      {"  //evil.example/x.gif", "%20%20//evil.example/x.gif", "  //evil.example/x.gif"},
      {"//x ", "/.//x%20", "//x "},
      {"//a&b", "/.//a&amp;b", "//a&amp;b"},
      {"/x.gif", "/x.gif", "/x.gif"},
      {"sub//x.gif", "sub//x.gif", "sub//x.gif"},
      {" /x//y", "%20/x//y", " /x//y"},
      {"\\\\host\\x.gif", "%5C%5Chost%5Cx.gif", "\\\\host\\x.gif"},
      {"\t//x", "%09//x", "\t//x"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    EXPECT_EQ(entry_block(c.name), block_of(c.attribute, c.text));
  }
}

// A full Windows path, where the system has drives, is the URL of its file: /C:/pics/a.gif.
TEST(PageFormat, FullPathsOfADriveWhereTheSystemHasThem) {
  const std::vector<EncodingCase> cases = {
      {"C:\\pics\\a.gif", "/C:/pics/a.gif", "C:\\pics\\a.gif"},
      {"z:/pics/a.gif", "/z:/pics/a.gif", "z:/pics/a.gif"},
      {"D:\\my pics\\\xC3\xA4 #1.gif ", "/D:/my pics/%C3%A4 %231.gif%20",
       "D:\\my pics\\&#xE4; #1.gif "},
      {"C:\\a:b|c?&.gif", "/C:/a%3Ab%7Cc%3F&amp;.gif", "C:\\a:b|c?&amp;.gif"},
      {"C:\\", "/C:/", "C:\\"},
      // No full path: relative to a drive's folder, no letter, blanks in front, a share.
      {"C:a.gif", "C%3Aa.gif", "C:a.gif"},
      {"1:\\a.gif", "1%3A%5Ca.gif", "1:\\a.gif"},
      {"@:\\a.gif", "@%3A%5Ca.gif", "@:\\a.gif"},
      {" C:\\a.gif", "%20C%3A%5Ca.gif", " C:\\a.gif"},
      {"\\\\host\\x.gif", "%5C%5Chost%5Cx.gif", "\\\\host\\x.gif"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    EXPECT_EQ(entry_block(c.name, Drives::kFullPaths), block_of(c.attribute, c.text));
  }
  // Where file names are bytes, a drive is only bytes.
  EXPECT_EQ(entry_block("C:\\pics\\a.gif"), block_of("C%3A%5Cpics%5Ca.gif", "C:\\pics\\a.gif"));
}

// Bytes that need encoding far into a long name, past runs copied whole, are found all the same.
TEST(PageFormat, LongRunsAroundEncodedBytes) {
  const std::string a(100, 'a');
  const std::string b(70, 'b');
  const std::string c(64, 'c');
  EXPECT_EQ(entry_block(a + "#" + b + "\xC3\xA9" + c + "<"),
            block_of(a + "%23" + b + "%C3%A9" + c + "<", a + "#" + b + "&#xE9;" + c + "&lt;"));
}

// Whatever the bytes, the page is ASCII: checked for every name of one and of two bytes.
TEST(PageFormat, EveryBlockIsAscii) {
  BlockBuffer buffer;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string name(1, static_cast<char>(first));
      if (second >= 0) name.push_back(static_cast<char>(second));
      const std::string_view block = build_entry_block(buffer, name);
      ASSERT_GE(block.size(), 4 * name.size() + 41);
      for (char c : block) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << ::testing::PrintToString(name);
      }
    }
  }
}

// The tables give what the rules give byte by byte (support/plain_page.h), for names drawn
// from a fixed seed out of the bytes that the rules treat apart, with and without drives.
TEST(PageFormat, BlocksAreThoseOfThePlainEncoder) {
  static constexpr char kBytes[] = {' ',    ' ',    '/',    '/',    '\\',   ':',    '|',    '"',
                                    '#',    '%',    '&',    '<',    '>',    '?',    'C',    'a',
                                    '.',    '\xC3', '\xA9', '\xE6', '\x97', '\xF0', '\x9F', '\x80',
                                    '\xFF', '\0',   '\t',   '\r',   '\x1F', '\x7F', ';',    '['};
  std::uint32_t state = 0x2545F491u;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  BlockBuffer buffer;
  for (int round = 0; round < 40000; ++round) {
    // Mostly short names; now and then one near the largest block.
    const std::size_t length = round % 500 == 0 ? 8150 + next() % 60 : next() % 24;
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint32_t draw = next();
      name += draw % 8 == 0 ? static_cast<char>(draw >> 8) : kBytes[(draw >> 3) % sizeof kBytes];
    }
    for (const Drives drives : {Drives::kNone, Drives::kFullPaths}) {
      const std::string plain = testing::plain_entry_block(name, drives);
      const std::string_view block = build_entry_block(buffer, name, drives);
      ASSERT_EQ(block, plain.size() <= kMaxBlockSize ? plain : "")
          << ::testing::PrintToString(name) << (drives == Drives::kFullPaths ? " drives" : "");
    }
  }
}

TEST(PageFormat, FooterBlock) {
  BlockBuffer buffer;
  const std::string footer{build_footer_block(buffer, {2001, 3, 5})};
  EXPECT_EQ(footer, "<P><FONT SIZE=\"-2\">03-05-2001<A HREF=\"" + std::string{kHomePageUrl} +
                        "\"> PIXPAGE v 1.0</A>");
  EXPECT_EQ(footer.size(), 58 + kHomePageUrl.size());
  // One fixed absolute address that needs no encoding inside the quotes.
  EXPECT_EQ(kHomePageUrl.substr(0, 8), "https://");
  EXPECT_EQ(kHomePageUrl.find_first_of("\"<>& "), std::string_view::npos);
}

TEST(PageFormat, DateStampIsMonthDayYear) {
  struct DateCase {
    platform::Date date;
    std::string stamp;
  };
  const std::vector<DateCase> cases = {
      {{2001, 3, 5}, "03-05-2001"},
      {{1999, 12, 31}, "12-31-1999"},
      {{2026, 1, 1}, "01-01-2026"},
      {{2000, 10, 9}, "10-09-2000"},
      // The century, then the two digits of the year within it: never cut to four digits.
      {{9999, 12, 31}, "12-31-9999"},
      {{10000, 1, 1}, "01-01-10000"},
      {{12015, 5, 1}, "05-01-12015"},
      {{100000, 2, 3}, "02-03-100000"},
      {{2147483647, 12, 31}, "12-31-2147483647"},
      {{999, 1, 2}, "01-02-0999"},
      {{5, 6, 7}, "06-07-0005"},
      {{0, 1, 1}, "01-01-0000"},
      // Before the year 0 there is no century to write.
      {{-1, 12, 31}, ""},
      {{-44, 3, 15}, ""},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(format_date_stamp(c.date).view(), c.stamp);
  }
}

TEST(PageFormat, FooterOfAYearPastNineThousandNineHundredAndNinetyNine) {
  BlockBuffer buffer;
  const std::string footer{build_footer_block(buffer, {10000, 1, 1})};
  EXPECT_EQ(footer, "<P><FONT SIZE=\"-2\">01-01-10000<A HREF=\"" + std::string{kHomePageUrl} +
                        "\"> PIXPAGE v 1.0</A>");
  EXPECT_EQ(footer.size(), 59 + kHomePageUrl.size());
  EXPECT_EQ(build_footer_block(buffer, {-1, 1, 1}), "");
}

}  // namespace
}  // namespace pixpage

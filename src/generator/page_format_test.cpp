#include "generator/page_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixpage {
namespace {

using namespace std::string_literals;

std::string entry_block(std::string_view name) {
  std::string block;
  build_entry_block(block, name);
  return block;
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

// Every byte that needs no encoding in either place is copied as it is: 4n + 41 bytes.
TEST(PageFormat, BytesThatNeedNoEncodingAreCopied) {
  std::string name;
  for (int byte = 0x20; byte <= 0x7E; ++byte) {
    if (std::string_view{"\"#%:?\\&<>"}.find(static_cast<char>(byte)) == std::string_view::npos)
      name.push_back(static_cast<char>(byte));
  }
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
      {";|^`{}~!$()*+,=@[].gif", ";|^`{}~!$()*+,=@[].gif", ";|^`{}~!$()*+,=@[].gif"},
      {"a\tb.gif", "a%09b.gif", "a\tb.gif"},
      {"a\r\nb.gif", "a%0D%0Ab.gif", "a\r\nb.gif"},
      {"\0\x01\x1F "s, "%00%01%1F "s, "\0\x01\x1F "s},
      {"\x7F", "%7F", "\x7F"},
      {"\xC3\xA5.gif", "%C3%A5.gif", "\xC3\xA5.gif"},
      {"\xE5\xAB\xFF\x80", "%E5%AB%FF%80", "\xE5\xAB\xFF\x80"},
      {"&<>\"#", "&amp;<>%22%23", "&amp;&lt;&gt;\"#"},
  };
  std::string block;  // reused, as the writer does
  build_entry_block(block, std::string(100, 'x'));
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    build_entry_block(block, c.name);
    EXPECT_EQ(block, block_of(c.attribute, c.text));
  }
}

TEST(PageFormat, FooterBlock) {
  std::string footer = "left over";
  build_footer_block(footer, {2001, 3, 5});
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
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(format_date_stamp(c.date), c.stamp);
  }
}

}  // namespace
}  // namespace pixpage

#include "generator/page_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/plain_page.h"
#include "support/scan_forms.h"

namespace pixpage {
namespace {

using namespace std::string_literals;

// The block of `name`, the same in every form of the scans, each built in a buffer of bytes
// that no block holds, so that a byte left unwritten shows.
std::string entry_block(std::string_view name, const PathRules& rules = {},
                        const LeadBytes& lead_bytes = kNoLeadBytes) {
  static BlockBuffer buffer;
  buffer.fill('\x01');
  const std::string block{build_entry_block(buffer, name, rules, lead_bytes, kScanForms[0])};
  for (const ScanForm form : testing::scan_forms_here()) {
    buffer.fill('\x01');
    EXPECT_EQ(build_entry_block(buffer, name, rules, lead_bytes, form), block)
        << scan_form_name(form);
  }
  return block;
}

// The rules of Windows, in a folder on drive C: and on a share.
const PathRules kOnDriveC{true, "C:"};
const PathRules kOnShare{true, "\\\\server\\pics"};

// The lead bytes of code page 932 (Shift-JIS).
const LeadBytes kLeadBytes932 = [] {
  LeadBytes lead{};
  for (std::size_t byte = 0x81; byte <= 0xFC; ++byte) lead[byte] = byte <= 0x9F || byte >= 0xE0;
  return lead;
}();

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

// A name that stays as it is in every place is copied to all four as it is scanned, a short one
// by moves of a fixed width: at every length up to past the longest of those, and at lengths up
// to the largest block and past it, a name that stays as it is, and one with a byte that
// changes, or a blank or a separator that matters, at its start, in its middle or at its end,
// give the blocks of the plain model.
TEST(PageFormat, PlainNamesOfEveryLength) {
  const char changes[] = {'#', ' ', '/', '\\', '&', '<', '\xC3', '\x7F'};
  std::vector<std::size_t> sizes = {200, 8181, 8182};
  for (std::size_t size = 1; size <= 80; ++size) sizes.push_back(size);
  for (const std::size_t size : sizes) {
    std::string plain;
    for (std::size_t i = 0; i < size; ++i) plain.push_back(static_cast<char>('a' + i % 26));
    std::vector<std::string> names = {plain, "http://" + plain};
    for (const char c : changes) {
      for (const std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
        names.push_back(plain);
        names.back()[at] = c;
      }
    }
    for (const std::string& name : names) {
      for (const PathRules& rules : {PathRules{}, kOnDriveC}) {
        const std::string expected = testing::plain_entry_block(name, rules);
        EXPECT_EQ(entry_block(name, rules), expected.size() <= kMaxBlockSize ? expected : "")
            << ::testing::PrintToString(name.substr(0, 100));
      }
    }
  }
}

// Runs of bytes that become %XX are written many at a time: from every byte value on, runs of
// every length up to past two steps, of high bytes only and of bytes of every kind, give the
// blocks of the plain model, as a path and as a URL.
TEST(PageFormat, RunsOfEscapedBytesFromEveryByte) {
  for (std::size_t first = 0; first < 256; ++first) {
    for (std::size_t size = 1; size <= 40; ++size) {
      std::string high = "x";
      std::string mixed = "http://x/";
      for (std::size_t i = 0; i < size; ++i) {
        high.push_back(static_cast<char>(0x80 | (first + 37 * i) % 128));
        mixed.push_back(static_cast<char>((first + 37 * i) % 256));
      }
      for (const std::string& name : {high, mixed, mixed.substr(9)}) {
        ASSERT_EQ(entry_block(name), testing::plain_entry_block(name))
            << ::testing::PrintToString(name);
      }
    }
  }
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
      // An & after the first byte: the value of 64 bytes and of 65, an & last, a byte after it
      // that the places write differently.
      {"x&" + std::string(58, 'y'), "x&amp;" + std::string(58, 'y'),
       "x&amp;" + std::string(58, 'y')},
      {"x&" + std::string(59, 'y'), "x&amp;" + std::string(59, 'y'),
       "x&amp;" + std::string(59, 'y')},
      {"x&&", "x&amp;&amp;", "x&amp;&amp;"},
      {"a&b\"c#", "a&amp;b%22c%23", "a&amp;b\"c#"},
      // Bytes after the first that the two places write differently: the value of 64 bytes
      // and of 65, a head of more than 32, sequences of three bytes and a lone byte.
      {"x\xC3\xA9" + std::string(57, 'y'), "x%C3%A9" + std::string(57, 'y'),
       "x&#xE9;" + std::string(57, 'y')},
      {"x\xC3\xA9" + std::string(58, 'y'), "x%C3%A9" + std::string(58, 'y'),
       "x&#xE9;" + std::string(58, 'y')},
      {std::string(40, 'y') + "\xC3\xA9<", std::string(40, 'y') + "%C3%A9<",
       std::string(40, 'y') + "&#xE9;&lt;"},
      {"a\xE6\x97\xA5\x94", "a%E6%97%A5%94", "a&#x65E5;\x94"},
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
      // Every other byte from 0x80 up as the list holds it: windows-1251, code page 850, bytes
      // no code page has.
      {"\xCF\xF0\xE8\xE2\xE5\xF2.gif", "%CF%F0%E8%E2%E5%F2.gif", "\xCF\xF0\xE8\xE2\xE5\xF2.gif"},
      {"\x84lg.gif", "%84lg.gif", "\x84lg.gif"},
      {"\x80\x9F\xA0\xFF", "%80%9F%A0%FF", "\x80\x9F\xA0\xFF"},
      {"\x81\x8D\x8F\x90\x9D", "%81%8D%8F%90%9D", "\x81\x8D\x8F\x90\x9D"},
      {"\xC0\x80", "%C0%80", "\xC0\x80"},                        // overlong
      {"\xC1\xBF", "%C1%BF", "\xC1\xBF"},                        // overlong
      {"\xE0\x9F\xBF", "%E0%9F%BF", "\xE0\x9F\xBF"},             // overlong
      {"\xF0\x8F\xBF\xBF", "%F0%8F%BF%BF", "\xF0\x8F\xBF\xBF"},  // overlong
      {"\xED\xA0\x80", "%ED%A0%80", "\xED\xA0\x80"},             // a surrogate
      {"\xF4\x90\x80\x80", "%F4%90%80%80", "\xF4\x90\x80\x80"},  // above U+10FFFF
      {"\xF5\x80\x80\x80", "%F5%80%80%80", "\xF5\x80\x80\x80"},
      {"\xE6\x97", "%E6%97", "\xE6\x97"},  // cut short at the end
      {"\xF0\x9F\x98"
       "A",
       "%F0%9F%98A",
       "\xF0\x9F\x98"
       "A"},
      // UTF-8 beside lone bytes: each sequence its reference, each lone byte as it is.
      {"\xE6\x97"
       "A\xC3",
       "%E6%97A%C3",
       "\xE6\x97"
       "A\xC3"},  // cut short inside
      {"\xC3\xC3\xA9", "%C3%C3%A9", "\xC3&#xE9;"},
      {"sj\xC3\xB6 \x94 \xE5.gif", "sj%C3%B6 %94 %E5.gif", "sj&#xF6; \x94 \xE5.gif"},
      {"\xE5\xAB\xFF\x80", "%E5%AB%FF%80", "\xE5\xAB\xFF\x80"},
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

// A name that begins with http://, https:// or file:// is the URL it is: only what no URL holds
// and " are escaped, & is its entity. A name that only looks like one follows the rules of any
// other, javascript: above all, which would run script on a click.
TEST(PageFormat, UrlsStayTheirUrls) {
  const std::vector<EncodingCase> cases = {
      {"http://example.com/pics/a.gif", "http://example.com/pics/a.gif",
       "http://example.com/pics/a.gif"},
      {"file:///srv/p/a.gif", "file:///srv/p/a.gif", "file:///srv/p/a.gif"},
      {"HTTPS://Example.COM/A.GIF", "HTTPS://Example.COM/A.GIF", "HTTPS://Example.COM/A.GIF"},
      {"FiLe://server/share/a.gif", "FiLe://server/share/a.gif", "FiLe://server/share/a.gif"},
      {"https://h/a b.gif?x=1&y=2#top", "https://h/a%20b.gif?x=1&amp;y=2#top",
       "https://h/a b.gif?x=1&amp;y=2#top"},
      {"http://h/100%25/a|b\\c:d\"e<f>'.gif", "http://h/100%25/a|b\\c:d%22e<f>'.gif",
       "http://h/100%25/a|b\\c:d\"e&lt;f&gt;'.gif"},
      {"http://h/\x7F\x01\t\xC3\xA5\xE5.gif ", "http://h/%7F%01%09%C3%A5%E5.gif%20",
       "http://h/\x7F\x01\t&#xE5;\xE5.gif "},
      {"http://", "http://", "http://"},
      // Only like one.
      {"http:/one-slash.gif", "http%3A/one-slash.gif", "http:/one-slash.gif"},
      {"1http://x.gif", "1http%3A//x.gif", "1http://x.gif"},
      {"ftp://h/a.gif", "ftp%3A//h/a.gif", "ftp://h/a.gif"},
      {"httpx://h/a.gif", "httpx%3A//h/a.gif", "httpx://h/a.gif"},
      {"javascript://%0Aalert(1)", "javascript%3A//%250Aalert(1)", "javascript://%0Aalert(1)"},
      {" http://h/a.gif", "%20http%3A//h/a.gif", " http://h/a.gif"},
      {"my%20pic.gif", "my%2520pic.gif", "my%20pic.gif"},
  };
  for (const PathRules& rules : {PathRules{}, kOnDriveC}) {
    for (const EncodingCase& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.name) + (rules.windows ? " on Windows" : ""));
      EXPECT_EQ(entry_block(c.name, rules), block_of(c.attribute, c.text));
    }
  }
  // A drive and a colon, which on Windows begin a full path (below).
  EXPECT_EQ(entry_block("C://x.gif"), block_of("C%3A//x.gif", "C://x.gif"));
}

// On Windows a name is a Windows path: every \ is the / of the URL, a full path is /C:/..., a
// name on another machine //server/..., and one that begins with one separator is on the drive
// or share of the current folder. The link text keeps the name as written. Where file names
// are bytes, \ is a byte of a name.
TEST(PageFormat, WindowsPaths) {
  struct WindowsCase {
    PathRules rules;
    std::string name;
    std::string attribute;
    std::string text;
  };
  const std::vector<WindowsCase> cases = {
      {kOnDriveC, "C:\\pics\\a.gif", "/C:/pics/a.gif", "C:\\pics\\a.gif"},
      {kOnDriveC, "z:/pics/a.gif", "/z:/pics/a.gif", "z:/pics/a.gif"},
      {kOnDriveC, "D:\\my pics\\\xC3\xA4 #1.gif ", "/D:/my pics/%C3%A4 %231.gif%20",
       "D:\\my pics\\&#xE4; #1.gif "},
      {kOnDriveC, "C:\\a:b|c?&.gif", "/C:/a%3Ab%7Cc%3F&amp;.gif", "C:\\a:b|c?&amp;.gif"},
      {kOnDriveC, "C:\\", "/C:/", "C:\\"},
      {kOnDriveC, "C://x.gif", "/C://x.gif", "C://x.gif"},
      {kOnDriveC, "sub\\a.gif", "sub/a.gif", "sub\\a.gif"},
      {kOnDriveC, "Bj\xC3\xB6rn\\a.gif", "Bj%C3%B6rn/a.gif", "Bj&#xF6;rn\\a.gif"},
      {kOnDriveC, "a\\b/c\\\\d.gif", "a/b/c//d.gif", "a\\b/c\\\\d.gif"},
      // On another machine, in any mix of separators.
      {kOnDriveC, "\\\\server\\share\\pics\\a.gif", "//server/share/pics/a.gif",
       "\\\\server\\share\\pics\\a.gif"},
      {kOnDriveC, "//server/share/a.gif", "//server/share/a.gif", "//server/share/a.gif"},
      {kOnDriveC, "\\/server/a.gif", "//server/a.gif", "\\/server/a.gif"},
      {kOnShare, "\\\\?\\C:\\a.gif", "//%3F/C%3A/a.gif", "\\\\?\\C:\\a.gif"},
      // On the current folder's drive or share, or where that is not known, as it is.
      {kOnDriveC, "\\pics\\a.gif", "/C:/pics/a.gif", "\\pics\\a.gif"},
      {kOnDriveC, "/pics/a.gif", "/C:/pics/a.gif", "/pics/a.gif"},
      {kOnDriveC, "\\", "/C:/", "\\"},
      {kOnShare, "\\pics\\a.gif", "//server/pics/pics/a.gif", "\\pics\\a.gif"},
      {{true, "\\\\my server\\Bj\xC3\xB6rn #2"},
       "\\a.gif",
       "//my server/Bj%C3%B6rn %232/a.gif",
       "\\a.gif"},
      {{true, ""}, "\\pics\\a.gif", "/pics/a.gif", "\\pics\\a.gif"},
      // No full path: relative to a drive's folder, no letter, blanks in front.
      {kOnDriveC, "C:a.gif", "C%3Aa.gif", "C:a.gif"},
      {kOnDriveC, "1:\\a.gif", "1%3A/a.gif", "1:\\a.gif"},
      {kOnDriveC, "@:\\a.gif", "@%3A/a.gif", "@:\\a.gif"},
      {kOnDriveC, " C:\\a.gif", "%20C%3A/a.gif", " C:\\a.gif"},
      {kOnDriveC, " \\pics\\a.gif", "%20/pics/a.gif", " \\pics\\a.gif"},
      // Bytes.
      {{}, "C:\\pics\\a.gif", "C%3A%5Cpics%5Ca.gif", "C:\\pics\\a.gif"},
      {{}, "sub\\a.gif", "sub%5Ca.gif", "sub\\a.gif"},
      {{}, "\\\\server\\share\\a.gif", "%5C%5Cserver%5Cshare%5Ca.gif", "\\\\server\\share\\a.gif"},
      {{}, "//server/share/a.gif", "/.//server/share/a.gif", "//server/share/a.gif"},
      {{}, "/pics/a.gif", "/pics/a.gif", "/pics/a.gif"},
  };
  for (const WindowsCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name) + " in " + std::string{c.rules.root});
    EXPECT_EQ(entry_block(c.name, c.rules), block_of(c.attribute, c.text));
  }
}

// In a name that keeps the bytes of a code page with characters of two bytes, the second byte
// of one is no separator: in code page 932, 表 is 95 5C and ソ 83 5C. A name read already is
// UTF-8, where a 5C is always \.
TEST(PageFormat, SecondByteOfACharacterIsNoSeparator) {
  const std::vector<EncodingCase> cases = {
      {"\x95\x5C.gif", "%95%5C.gif", "\x95\\.gif"},
      {"sub\\\x83\x5C\\a.gif", "sub/%83%5C/a.gif", "sub\\\x83\\\\a.gif"},
      {"\x95\x5C\x5C"
       "a.gif",
       "%95%5C/a.gif", "\x95\\\\a.gif"},
      {"C:\\\x95\x5C\\a.gif", "/C:/%95%5C/a.gif", "C:\\\x95\\\\a.gif"},
      {"\\\x95\x5C.gif", "/C:/%95%5C.gif", "\\\x95\\.gif"},
      {"\x95\x95\x5C", "%95%95/", "\x95\x95\\"},    // 95 95 is one character
      {"\xB1\\a.gif", "%B1/a.gif", "\xB1\\a.gif"},  // a character of one byte
      {"\x81|\x81\"\x81", "%81%7C%81%22%81", "\x81|\x81\"\x81"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    EXPECT_EQ(entry_block(c.name, kOnDriveC, kLeadBytes932), block_of(c.attribute, c.text));
  }
  EXPECT_EQ(entry_block("\x95\x5C.gif", kOnDriveC), block_of("%95/.gif", "\x95\\.gif"));
  EXPECT_EQ(entry_block("\xE8\xA1\xA8\\a.gif", kOnDriveC),
            block_of("%E8%A1%A8/a.gif", "&#x8868;\\a.gif"));
}

// Bytes that need encoding far into a long name, past runs copied whole, are found all the same.
TEST(PageFormat, LongRunsAroundEncodedBytes) {
  const std::string a(100, 'a');
  const std::string b(70, 'b');
  const std::string c(64, 'c');
  EXPECT_EQ(entry_block(a + "#" + b + "\xC3\xA9" + c + "<"),
            block_of(a + "%23" + b + "%C3%A9" + c + "<", a + "#" + b + "&#xE9;" + c + "&lt;"));
}

// The link text read as HTML reads it, each reference as the UTF-8 of its character.
std::string read_as_html(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '&') {
      bytes += text[at++];
      continue;
    }
    const std::size_t end = text.find(';', at);
    const std::string_view entity = text.substr(at + 1, end - at - 1);
    at = end + 1;
    if (entity == "amp") {
      bytes += '&';
    } else if (entity == "lt") {
      bytes += '<';
    } else if (entity == "gt") {
      bytes += '>';
    } else {
      const auto code =
          static_cast<std::uint32_t>(std::stoul(std::string{entity.substr(2)}, nullptr, 16));
      const int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
      static constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
      bytes += static_cast<char>(length == 1 ? code : kLeads[length] | code >> (6 * (length - 1)));
      for (int i = length - 2; i >= 0; --i)
        bytes += static_cast<char>(0x80 | (code >> (6 * i) & 0x3F));
    }
  }
  return bytes;
}

// Whatever the bytes, the attribute values are ASCII, a URL, and the link text reads as the
// name: checked for every name of one and of two bytes, as on POSIX and on Windows.
TEST(PageFormat, AttributeValuesAreAsciiAndTheLinkTextReadsAsTheName) {
  BlockBuffer buffer;
  for (const PathRules& rules : {PathRules{}, kOnDriveC}) {
    for (int first = 0; first < 256; ++first) {
      for (int second = -1; second < 256; ++second) {
        std::string name(1, static_cast<char>(first));
        if (second >= 0) name.push_back(static_cast<char>(second));
        const std::string_view block = build_entry_block(buffer, name, rules, kLeadBytes932);
        ASSERT_GE(block.size(), 4 * name.size() + 41);
        // After the last attribute value come the link text and "</A><P>".
        const std::size_t text = block.rfind("\">") + 2;
        for (char c : block.substr(0, text)) {
          ASSERT_LT(static_cast<unsigned char>(c), 0x80) << ::testing::PrintToString(name);
        }
        ASSERT_EQ(read_as_html(block.substr(text, block.size() - text - 7)), name);
      }
    }
  }
}

// The tables give what the rules give byte by byte (support/plain_page.h), for names drawn
// from a fixed seed out of the bytes that the rules treat apart, and after the beginnings that
// they treat apart, as on POSIX and on Windows in a folder on a drive and on a share, with and
// without the lead bytes of a code page.
TEST(PageFormat, BlocksAreThoseOfThePlainEncoder) {
  static constexpr char kBytes[] = {' ',    ' ',    '/',    '/',    '\\',   ':',    '|',    '"',
                                    '#',    '%',    '&',    '<',    '>',    '?',    'C',    'a',
                                    '.',    '\xC3', '\xA9', '\xE6', '\x97', '\xF0', '\x9F', '\x80',
                                    '\xFF', '\0',   '\t',   '\r',   '\x1F', '\x7F', ';',    '['};
  static const std::string kBeginnings[] = {"",     "http://", "HTTPS://",   "file://",
                                            "\\\\", "//",      "\\",         "C:\\",
                                            "c:/",  "http:/",  "javascript:"};
  std::uint32_t state = 0x2545F491u;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  struct Variant {
    PathRules rules;
    const LeadBytes& lead_bytes;
  };
  const Variant variants[] = {{{}, kNoLeadBytes},
                              {kOnDriveC, kNoLeadBytes},
                              {kOnShare, kNoLeadBytes},
                              {kOnDriveC, kLeadBytes932}};
  BlockBuffer buffer;
  for (int round = 0; round < 40000; ++round) {
    // Mostly short names; now and then one near the largest block.
    const std::size_t length = round % 500 == 0 ? 8150 + next() % 60 : next() % 24;
    std::string name = next() % 3 == 0 ? kBeginnings[next() % std::size(kBeginnings)] : "";
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint32_t draw = next();
      name += draw % 8 == 0 ? static_cast<char>(draw >> 8) : kBytes[(draw >> 3) % sizeof kBytes];
    }
    for (const Variant& v : variants) {
      const std::string plain = testing::plain_entry_block(name, v.rules, v.lead_bytes);
      for (const ScanForm form : testing::scan_forms_here()) {
        const std::string_view block = build_entry_block(buffer, name, v.rules, v.lead_bytes, form);
        ASSERT_EQ(block, plain.size() <= kMaxBlockSize ? plain : "")
            << ::testing::PrintToString(name) << " in " << v.rules.root << ", "
            << scan_form_name(form);
      }
    }
  }
}

// The drive or share of the current folder, for the names that begin with one separator.
TEST(PageFormat, RootOfAFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Users\\Bj\xC3\xB6rn\\Pictures", "C:"},
      {"d:\\", "d:"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\pics\\2024", "\\\\server\\share"},
      {"\\\\?\\C:\\pics", "C:"},
      {"\\\\server", ""},
      {"\\\\server\\", ""},
      {"\\\\\\share", ""},
      {"\\\\?\\UNC\\server\\share", ""},
      {"\\\\.\\pipe", ""},
      {"/home/bj\xC3\xB6rn", ""},
      {"", ""},
  };
  for (const auto& [folder, root] : cases) {
    EXPECT_EQ(root_of_folder(folder), root) << ::testing::PrintToString(folder);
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

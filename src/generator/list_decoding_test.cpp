#include "generator/list_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/list_reader.h"
#include "support/memory_file_system.h"

namespace pixpage {
namespace {

using namespace std::string_literals;
using testing::Call;
using testing::MemoryFileSystem;

using Names = std::vector<std::string>;

constexpr std::size_t kReadSizes[] = {SIZE_MAX, 1, 3, 7};

// The list as Windows PowerShell 5.1 or Notepad writes it in UTF-16: the mark, then each code
// unit in the order asked for.
std::string utf16(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct Read {
  Names names;
  std::optional<std::uint16_t> error;
};

Read read_list(const std::string& bytes, std::size_t max_read) {
  MemoryFileSystem fs;
  fs.files["giffar.txt"].bytes = bytes;
  fs.max_read = max_read;
  ListReader reader;
  reader.open(fs);
  Read read;
  try {
    while (!reader.at_end()) read.names.emplace_back(reader.read_name());
  } catch (const Failure& failure) {
    read.error = failure.code;
  }
  for (const auto& call : fs.calls_of(Call::kRead)) EXPECT_EQ(call.size, ListReader::kBlockSize);
  EXPECT_EQ(fs.files["giffar.txt"].bytes, bytes);
  return read;
}

struct MarkCase {
  std::string bytes;
  Names names;
};

// The list rules hold for the characters of a UTF-16 list as for the bytes of any other: every
// name comes out in UTF-8, and a character whose code unit holds a byte of a rule (č is 0D 01,
// Ĭ 2C 01, Ģ 22 01, Ě 1A 01) is only a character.
TEST(ListDecoding, AMarkSaysHowTheListIsWritten) {
  const std::u16string powershell = u"b\u00E5t.gif\r\n\u010D\u012C\u0122\u011A.gif\r\n";
  const Names powershell_names = {"b\xC3\xA5t.gif", "\xC4\x8D\xC4\xAC\xC4\xA2\xC4\x9A.gif"};
  const std::u16string rules =
      u"  a.gif , \"x, y\"\r\nlf\nonly\r\n\u0000nul\u0000.gif\r\n\"q\r\nr\"\r\nend\u001Aafter"s;
  const Names rules_names = {"a.gif", "x, y", "lfonly", "nul.gif", "q\r\nr", "end"};
  const std::vector<MarkCase> cases = {
      {utf16(powershell, false), powershell_names},
      {utf16(powershell, true), powershell_names},
      {utf16(rules, false), rules_names},
      {utf16(rules, true), rules_names},
      // Outside the basic plane, as a surrogate pair.
      {utf16(u"\U0001F600.gif\r\nx", false), {"\xF0\x9F\x98\x80.gif", "x"}},
      {utf16(u"\U0001F600.gif\r\nx", true), {"\xF0\x9F\x98\x80.gif", "x"}},
      // An unpaired surrogate, and a last odd byte, are each the replacement character.
      {utf16(u"a\xD800"
             u"b,\xDC00"
             u"c,d\xD83D",
             false),
       {"a\xEF\xBF\xBD"
        "b",
        "\xEF\xBF\xBD"
        "c",
        "d\xEF\xBF\xBD"}},
      {utf16(u"ab.gif", false) + "\x41", {"ab.gif\xEF\xBF\xBD"}},
      {utf16(u"ab.gif", true) + "\x41", {"ab.gif\xEF\xBF\xBD"}},
      {utf16(u"a\xD83D", false) + "\x41", {"a\xEF\xBF\xBD\xEF\xBF\xBD"}},
      // The UTF-8 mark is dropped; the list is read as ever after it.
      {"\xEF\xBB\xBFplain.gif\r\nb\xC3\xA5t.gif\r\n", {"plain.gif", "b\xC3\xA5t.gif"}},
      {"\xEF\xBB\xBF\"q\"", {"q"}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a",
       {"\xEF\xBB\xBF"
        "a"}},
      // Anything else is no mark: the bytes stay as they are.
      {"a.gif\r\n\xEF\xBB\xBF"
       "b.gif",
       {"a.gif",
        "\xEF\xBB\xBF"
        "b.gif"}},
      {"\xEF\xBB"
       "x.gif",
       {"\xEF\xBB"
        "x.gif"}},
      {"\xEF\xBB\xBE.gif", {"\xEF\xBB\xBE.gif"}},
      {"\xFF\xFD"
       "a.gif",
       {"\xFF\xFD"
        "a.gif"}},
      {"\xFE\xFE"
       "a.gif",
       {"\xFE\xFE"
        "a.gif"}},
      {"\xFF"
       "abcd",
       {"\xFF"
        "abcd"}},
  };
  for (const MarkCase& c : cases) {
    for (std::size_t max_read : kReadSizes) {
      SCOPED_TRACE(::testing::Message()
                   << ::testing::PrintToString(c.bytes) << " max_read " << max_read);
      const Read read = read_list(c.bytes, max_read);
      EXPECT_EQ(read.names, c.names);
      EXPECT_FALSE(read.error);
    }
  }
}

// A list of the mark alone holds nothing; blanks after it are data, as in any list.
TEST(ListDecoding, AMarkAloneIsNoName) {
  struct Blank {
    std::string mark;
    std::string space;
  };
  for (const Blank& c :
       {Blank{"\xFF\xFE", " \0"s}, Blank{"\xFE\xFF", "\0 "s}, Blank{"\xEF\xBB\xBF", " "}}) {
    for (std::size_t max_read : kReadSizes) {
      SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(c.mark) << " " << max_read);
      EXPECT_EQ(read_list(c.mark, max_read).names, Names{});
      EXPECT_EQ(read_list(c.mark + c.space, max_read).error, error::kInputPastEnd);
    }
  }
}

// A surrogate pair split between two blocks is carried over whole: with 512-byte reads its low
// half is the first unit of the second block for 254 units in front of it; reads of 1, 3 and 7
// bytes split the units themselves.
TEST(ListDecoding, APairSplitAtABlocksEdgeIsCarriedOver) {
  for (std::size_t pad = 252; pad <= 256; ++pad) {
    const std::u16string name = std::u16string(pad, u'x') + u"\U0001F600\u00E5.gif\r\n";
    for (const bool big_endian : {false, true}) {
      for (std::size_t max_read : kReadSizes) {
        SCOPED_TRACE(::testing::Message()
                     << pad << (big_endian ? " BE" : " LE") << " max_read " << max_read);
        const Read read = read_list(utf16(name, big_endian), max_read);
        EXPECT_EQ(read.names, Names{std::string(pad, 'x') + "\xF0\x9F\x98\x80\xC3\xA5.gif"});
      }
    }
  }
}

// The longest name counts the bytes of its UTF-8, not of the list: 10,922 characters of three
// bytes each are the longest name, in 21,844 bytes of UTF-16.
TEST(ListDecoding, TheLongestNameCountsItsUtf8) {
  const std::u16string longest(ListReader::kMaxRawName / 3, u'\u65E5');
  const Read delivered = read_list(utf16(longest, false), SIZE_MAX);
  ASSERT_EQ(delivered.names.size(), 1u);
  EXPECT_EQ(delivered.names[0].size(), ListReader::kMaxRawName);
  EXPECT_EQ(read_list(utf16(longest + u"x", false), SIZE_MAX).error, error::kIllegalFunctionCall);
}

// The size is the file's own, mark and all, as the test of an empty list asks it.
TEST(ListDecoding, TheSizeIsTheFilesBytes) {
  MemoryFileSystem fs;
  fs.files["giffar.txt"].bytes = utf16(u"a.gif\r\n", false);
  ListReader reader;
  reader.open(fs);
  EXPECT_EQ(reader.size(), 16);
  ASSERT_FALSE(reader.at_end());
  EXPECT_EQ(reader.read_name(), "a.gif");
  EXPECT_EQ(reader.size(), 16);
  EXPECT_TRUE(reader.at_end());
}

}  // namespace
}  // namespace pixpage

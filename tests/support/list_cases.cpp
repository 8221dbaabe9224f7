/*
 * Pairs the raw bytes of a list with the names expected from it, in order. The cases pin down how
 * line ends, commas, blanks, quotes, NUL bytes and the end mark 0x1A divide or shorten the names.
 */
#include "support/list_cases.h"

namespace pixpage::testing {

using namespace std::string_literals;

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid.
const std::vector<ListCase>& list_cases() {
  // Inputs with a NUL need the s suffix, since a plain literal would end at the first NUL.
  // Literals are split after \x1A where a, b or another hex digit follows, or the escape would
  // swallow it. A CR ends a name but a lone LF does not: "a.gif\n\rb.gif" is one name, as the CR
  // after the LF is dropped too, while a second CR there would divide it.
  static const std::vector<ListCase> cases = {
      {"a.gif", {"a.gif"}},
      {"A.GIF\r\nB.GIF\r\n", {"A.GIF", "B.GIF"}},
      {"a.gif\r\nb.gif\r\n", {"a.gif", "b.gif"}},
      {"a.gif\nb.gif\n", {"a.gifb.gif"}},
      {"a.gif\rb.gif", {"a.gif", "b.gif"}},
      {"a.gif\r\n\nb.gif", {"a.gif", "b.gif"}},
      {"a.gif\r\n\r\nb.gif", {"a.gif", "", "b.gif"}},
      {"a.gif\n\rb.gif", {"a.gifb.gif"}},
      {"a.gif\n\n\n\rb.gif", {"a.gifb.gif"}},
      {"a.gif\n\r\rb.gif", {"a.gif", "b.gif"}},  // only the first CR after line feeds is dropped
      {"a.gif\n\r\nb.gif", {"a.gifb.gif"}},
      {"a.gif\r\r\nb.gif", {"a.gif", "", "b.gif"}},
      {"a.gif,b.gif\r\n", {"a.gif", "b.gif"}},
      {"a,,b", {"a", "", "b"}},
      {"a,,b\r\n", {"a", "", "b"}},
      {"a.gif,", {"a.gif"}},
      {"a.gif,\r\n", {"a.gif", ""}},
      {"a.gif  ,  b.gif  ", {"a.gif", "b.gif"}},
      {"  \tmy pic.gif  \r\n", {"my pic.gif"}},
      {"pic.gif\t\r\n", {"pic.gif\t"}},
      {"a\x01\tb\x1B\x7F.gif\r\n", {"a\x01\tb\x1B\x7F.gif"}},  // other control bytes are name
      {"\t \tx\r\n", {"x"}},
      {"\"my pic, 1.gif\"\r\n", {"my pic, 1.gif"}},
      {"\"x\" , \"y\"\r\n", {"x", "y"}},
      {"\"abc\"def\r\n", {"abc", "def"}},
      {"\"abc\r\ndef\r\n", {"abc\r\ndef\r\n"}},  // an unclosed quote runs to the end of the data
      {"\"  spaced  \"\r\n", {"  spaced  "}},
      {"  \"x\"\r\n", {"x"}},
      {"\"x\"  \r\ny", {"x", "y"}},
      {"\"x\"\ny", {"x", "y"}},
      {"\"x\"\r", {"x"}},
      {"\"\"\r\n", {""}},
      {"\"a\0b\"\r\n"s, {"ab"}},
      {"\"ab\x1A\"cd\"\r\n", {"ab"}},
      {"a\"b\"c.gif\r\n", {"a\"b\"c.gif"}},
      {"\t\"ab\"cd\r\n", {"ab"}},
      {"\t\"ab\r\n", {"ab"}},
      {" \t \r\n", {""}},
      {"a\0b"s, {"ab"}},
      {"a\0bcd"s, {"abcd"}},
      {"\0\0\0\0\0"s, {""}},
      {"a.gif\r\n\n", {"a.gif", ""}},
      {"a.gif\r\nb.gif\r\n\n", {"a.gif", "b.gif", ""}},
      {"a.gif\r\n\x1A"
       "b.gif\r\n",
       {"a.gif"}},
      {"\x1A"
       "abcd\r\n",
       {}},
      {"\x1A\x1A\x1A\x1A\x1A", {}},
      {"a\r\x1A"
       "b",
       {"a"}},
      {"\x80\xE5\xFF.GIF\r\nb\xC3\xA5.gif\r\n", {"\x80\xE5\xFF.GIF", "b\xC3\xA5.gif"}},
      {std::string(300, 'x') + "\r\n", {std::string(300, 'x')}},
  };
  return cases;
}

}  // namespace pixpage::testing

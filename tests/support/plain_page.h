// The page's blocks written out rule by rule and byte by byte, apart from the page format's
// tables: what the unit tests and the fuzz target compare the page format with, and the
// expected pages of the tests that run the driver or the whole program. For a name of n bytes
// that all stay as they are the entry block is 4n + 41 bytes:
//   <IMG SRC="a.gif"><BR><A HREF="a.gif" SRC="a.gif">a.gif</A><P>
// and the footer of 5 March 2001 is
//   <P><FONT SIZE="-2">03-05-2001<A HREF="https://pixpage.example.org/"> PIXPAGE v 1.0</A>
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator/page_format.h"
#include "platform/clock.h"

namespace pixpage::testing {

// The entry block of `name`, of whatever length, on a system that names its files by `rules`;
// where the name keeps the bytes of a code page with characters of two bytes, `lead_bytes` are
// that code page's.
std::string plain_entry_block(std::string_view name, const PathRules& rules = {},
                              const LeadBytes& lead_bytes = kNoLeadBytes);
// The footer's parts: the date stamp, and the address and text of the link to the home page. The
// address is written here apart from the program's own, so that a test holds the program to it.
struct PlainFooter {
  std::string date_stamp;
  std::string home_page;
  std::string link_text;
};
PlainFooter plain_footer(const platform::Date& date);
std::string plain_footer_block(const platform::Date& date);

// The entry blocks of `names` in order, the footer last.
inline std::vector<std::string> plain_blocks(const std::vector<std::string>& names,
                                             const platform::Date& date) {
  std::vector<std::string> blocks;
  for (const std::string& name : names) blocks.push_back(plain_entry_block(name));
  blocks.push_back(plain_footer_block(date));
  return blocks;
}

inline std::string plain_page(const std::vector<std::string>& names, const platform::Date& date) {
  std::string page;
  for (const std::string& block : plain_blocks(names, date)) page += block;
  return page;
}

}  // namespace pixpage::testing

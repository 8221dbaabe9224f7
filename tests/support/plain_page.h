// The page of names whose bytes all stay as they are, written out from the page's rules rather
// than built by the page format: the expected pages of the tests that run the driver or the
// whole program. For a name of n such bytes the entry block is 4n + 41 bytes:
//   <IMG SRC="a.gif"><BR><A HREF="a.gif" SRC="a.gif">a.gif</A><P>
// and the footer of 5 March 2001 is
//   <P><FONT SIZE="-2">03-05-2001<A HREF="https://pixpage.example.org/"> PIXPAGE v 1.0</A>
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace pixpage::testing {

// Bytes the page writes as they are in every place of the name: printable ASCII but the
// quote, the hash, the percent sign, the colon, the question mark, the backslash, the bar, the
// ampersand and the angle brackets. Spaces only inside a name, and no // at its start.
inline bool is_plain_name(std::string_view name) {
  if (name.starts_with("//") || name.starts_with(' ') || name.ends_with(' ')) return false;
  for (char c : name) {
    if (c < ' ' || c > '~' || std::string_view("\"#%:?\\|&<>").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

inline std::string plain_entry_block(std::string_view name) {
  if (!is_plain_name(name)) throw std::invalid_argument("not a plain name: " + std::string(name));
  const std::string n{name};
  return "<IMG SRC=\"" + n + "\"><BR><A HREF=\"" + n + "\" SRC=\"" + n + "\">" + n + "</A><P>";
}

// For a year of four digits.
inline std::string plain_footer_block(const platform::Date& date) {
  if (date.year < 1000 || date.year > 9999) throw std::invalid_argument("not a four-digit year");
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d", date.month, date.day, date.year);
  return std::string("<P><FONT SIZE=\"-2\">") + stamp +
         "<A HREF=\"https://pixpage.example.org/\"> PIXPAGE v 1.0</A>";
}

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

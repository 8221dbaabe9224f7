// The plain model of the page (tests/support/plain_page.h) for the browser tests, which hold the
// page a browser shows to it:
//   plain_page footer YEAR MONTH DAY
// prints the footer's date stamp, the address of its link and the link's text, one a line.
#include "support/plain_page.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5 || std::string{argv[1]} != "footer") {
    std::fputs("usage: plain_page footer YEAR MONTH DAY\n", stderr);
    return 2;
  }
  const pixpage::platform::Date date{std::stoi(argv[2]), std::stoi(argv[3]), std::stoi(argv[4])};
  const pixpage::testing::PlainFooter footer = pixpage::testing::plain_footer(date);
  std::printf("%s\n%s\n%s\n", footer.date_stamp.c_str(), footer.home_page.c_str(),
              footer.link_text.c_str());
  return 0;
}

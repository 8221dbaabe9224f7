#include "generator/page_format.h"

#include <array>
#include <cstdio>

namespace pixpage {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// How each byte is written inside a URL attribute: 0 as it is, 1 as %XX, 2 as &amp;.
constexpr std::array<unsigned char, 256> make_url_classes() {
  std::array<unsigned char, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte < 0x20 || byte > 0x7E) classes[static_cast<std::size_t>(byte)] = 1;
  }
  for (char byte : std::string_view{"\"#%:?\\"}) classes[static_cast<unsigned char>(byte)] = 1;
  classes['&'] = 2;
  return classes;
}
constexpr std::array<unsigned char, 256> kUrlClasses = make_url_classes();

}  // namespace

void append_url_attribute(std::string& out, std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    switch (kUrlClasses[byte]) {
      case 0:
        out.push_back(c);
        break;
      case 1:
        out.push_back('%');
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0x0F]);
        break;
      default:
        out.append("&amp;");
        break;
    }
  }
}

void append_link_text(std::string& out, std::string_view name) {
  for (char c : name) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      default:
        out.push_back(c);
        break;
    }
  }
}

void build_entry_block(std::string& out, std::string_view name) {
  out.assign("<IMG SRC=\"");
  append_url_attribute(out, name);
  out.append("\"><BR><A HREF=\"");
  append_url_attribute(out, name);
  out.append("\" SRC=\"");
  append_url_attribute(out, name);
  out.append("\">");
  append_link_text(out, name);
  out.append("</A><P>");
}

std::string format_date_stamp(const platform::Date& date) {
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d", date.month, date.day, date.year);
  return stamp;
}

void build_footer_block(std::string& out, const platform::Date& date) {
  out.assign("<P><FONT SIZE=\"-2\">");
  out.append(format_date_stamp(date));
  out.append("<A HREF=\"");
  out.append(kHomePageUrl);
  out.append("\"> PIXPAGE v 1.0</A>");
}

}  // namespace pixpage

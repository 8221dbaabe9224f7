#include "generator/page_format.h"

#include <array>
#include <cstdio>
#include <cstring>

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

// The bytes written as they are both in a URL attribute and in link text.
constexpr std::array<bool, 256> make_plain_bytes() {
  std::array<bool, 256> plain{};
  for (std::size_t byte = 0; byte < 256; ++byte) plain[byte] = kUrlClasses[byte] == 0;
  plain['<'] = plain['>'] = false;
  return plain;
}
constexpr std::array<bool, 256> kPlainBytes = make_plain_bytes();

bool is_plain(std::string_view name) {
  bool plain = true;
  for (char c : name) plain &= kPlainBytes[static_cast<unsigned char>(c)];
  return plain;
}

char* put(char* at, std::string_view piece) {
  std::memcpy(at, piece.data(), piece.size());
  return at + piece.size();
}

}  // namespace

void append_url_attribute(std::string& out, std::string_view name) {
  // Bytes that stay as they are go in runs, not one by one.
  std::size_t run = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const unsigned char kind = kUrlClasses[byte];
    if (kind == 0) continue;
    out.append(name.data() + run, i - run);
    run = i + 1;
    if (kind == 1) {
      const char escaped[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
      out.append(escaped, sizeof escaped);
    } else {
      out.append("&amp;");
    }
  }
  out.append(name.data() + run, name.size() - run);
}

void append_link_text(std::string& out, std::string_view name) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::string_view entity;
    switch (name[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      default:
        continue;
    }
    out.append(name.data() + run, i - run);
    out.append(entity);
    run = i + 1;
  }
  out.append(name.data() + run, name.size() - run);
}

void build_entry_block(std::string& out, std::string_view name) {
  if (is_plain(name)) {
    // Most names need no escaping: the block is its fixed pieces and four copies of the name.
    out.resize(4 * name.size() + 41);
    char* at = put(out.data(), "<IMG SRC=\"");
    at = put(put(at, name), "\"><BR><A HREF=\"");
    at = put(put(at, name), "\" SRC=\"");
    at = put(put(at, name), "\">");
    put(put(at, name), "</A><P>");
    return;
  }
  out.assign("<IMG SRC=\"");
  // The name stands three times as the same attribute value: encode it once and copy it.
  const std::size_t url = out.size();
  append_url_attribute(out, name);
  const std::size_t url_size = out.size() - url;
  out.append("\"><BR><A HREF=\"");
  out.append(out, url, url_size);
  out.append("\" SRC=\"");
  out.append(out, url, url_size);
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

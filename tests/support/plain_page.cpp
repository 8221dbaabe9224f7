#include "support/plain_page.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace pixpage::testing {
namespace {

// A byte of a name in an attribute value.
void append_attribute_byte(std::string& out, char c) {
  static constexpr std::string_view kEscaped = "\"#%:?\\|";
  const auto byte = static_cast<unsigned char>(c);
  if (byte == '&') {
    out += "&amp;";
  } else if (byte < 0x20 || byte > 0x7E || kEscaped.find(c) != std::string_view::npos) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(byte));
    out += hex;
  } else {
    out += c;
  }
}

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A byte of a URL of its own: what no URL holds and " as %XX, & as its entity.
void append_url_byte(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte == '&') {
    out += "&amp;";
  } else if (byte <= 0x20 || byte >= 0x7F || byte == '"') {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(byte));
    out += hex;
  } else {
    out += c;
  }
}

// http://, https:// or file://, the letters in any case.
bool is_url(std::string_view name) {
  std::string lower{name.substr(0, 8)};
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.starts_with("http://") || lower.starts_with("https://") ||
         lower.starts_with("file://");
}

bool is_windows_separator(char c) {
  return c == '\\' || c == '/';
}

// The bytes of a Windows path from `at` on: each \ as /, but a byte after a lead byte, which is
// the second of its character and is written as in any path.
void append_windows_path(std::string& out, std::string_view path, std::size_t at,
                         const LeadBytes& lead_bytes) {
  while (at < path.size()) {
    const char c = path[at++];
    if (lead_bytes[static_cast<unsigned char>(c)] && at < path.size()) {
      append_attribute_byte(out, c);
      append_attribute_byte(out, path[at++]);
    } else if (c == '\\') {
      out += '/';
    } else {
      append_attribute_byte(out, c);
    }
  }
}

// A name in an attribute value: blanks at either end as %20; a URL as it is; elsewhere a name
// that begins with // after /.; on Windows a drive's full path as /C:/, a name on another
// machine as //server/, one that begins with one separator after the drive or share of the
// current folder, and every \ (not the second byte of a character) as /.
void append_attribute(std::string& out, std::string_view name, const PathRules& rules,
                      const LeadBytes& lead_bytes) {
  std::size_t lead = 0;
  while (lead < name.size() && name[lead] == ' ') ++lead;
  std::size_t trail = 0;
  while (trail < name.size() - lead && name[name.size() - 1 - trail] == ' ') ++trail;
  const std::string_view core = name.substr(lead, name.size() - lead - trail);
  for (std::size_t i = 0; i < lead; ++i) out += "%20";
  if (lead == 0 && is_url(core)) {
    for (const char c : core) append_url_byte(out, c);
  } else if (!rules.windows) {
    if (lead == 0 && core.starts_with("//")) out += "/.";
    for (const char c : core) append_attribute_byte(out, c);
  } else {
    std::size_t from = 0;
    const bool drive = lead == 0 && core.size() >= 3 && is_ascii_letter(core[0]) &&
                       core[1] == ':' && is_windows_separator(core[2]);
    const bool on_root = lead == 0 && !core.empty() && is_windows_separator(core[0]) &&
                         (core.size() == 1 || !is_windows_separator(core[1]));
    if (drive) {
      out += '/';
      out += core.substr(0, 2);
      from = 2;
    } else if (on_root && rules.root.size() == 2) {
      out += '/';
      out += rules.root;
    } else if (on_root) {
      append_windows_path(out, rules.root, 0, kNoLeadBytes);
    }
    append_windows_path(out, core, from, lead_bytes);
  }
  for (std::size_t i = 0; i < trail; ++i) out += "%20";
}

// The code point of a well-formed UTF-8 sequence at `at` and its length in bytes, or a length
// of 0. Decoded first, then judged by the code point it gives.
std::pair<std::uint32_t, std::size_t> utf8_at(std::string_view name, std::size_t at) {
  const auto lead = static_cast<unsigned char>(name[at]);
  const std::size_t length = lead >= 0xF8   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
  if (length == 0 || at + length > name.size()) return {0, 0};
  std::uint32_t code = lead & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(name[at + i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = code << 6 | (next & 0x3Fu);
  }
  static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {0, 0};
  }
  return {code, length};
}

void append_text(std::string& out, std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const auto [code, length] = utf8_at(name, i);
      if (length == 0) {
        out += c;  // as the list holds it
        ++i;
        continue;
      }
      char reference[16];
      std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
      out += reference;
      i += length;
      continue;
    }
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
    ++i;
  }
}

}  // namespace

std::string plain_entry_block(std::string_view name, const PathRules& rules,
                              const LeadBytes& lead_bytes) {
  std::string block = "<IMG SRC=";
  block += '"';
  append_attribute(block, name, rules, lead_bytes);
  block += '"';
  block += "><BR><A HREF=";
  block += '"';
  append_attribute(block, name, rules, lead_bytes);
  block += '"';
  block += " SRC=";
  block += '"';
  append_attribute(block, name, rules, lead_bytes);
  block += '"';
  block += ">";
  append_text(block, name);
  block += "</A><P>";
  return block;
}

// The year at least four digits long: its century, then its two digits within it. A year
// before 0 has no century to write, and so no footer.
PlainFooter plain_footer(const platform::Date& date) {
  if (date.year < 0) throw std::invalid_argument("a year before 0");
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d", date.month, date.day, date.year);
  return {stamp, "https://pixpage.example.org/", " PIXPAGE v 1.0"};
}

std::string plain_footer_block(const platform::Date& date) {
  const PlainFooter footer = plain_footer(date);
  std::string block = "<P><FONT SIZE=";
  block += '"';
  block += "-2";
  block += '"';
  block += ">";
  block += footer.date_stamp;
  block += "<A HREF=";
  block += '"';
  block += footer.home_page;
  block += '"';
  block += ">";
  block += footer.link_text;
  block += "</A>";
  return block;
}

}  // namespace pixpage::testing

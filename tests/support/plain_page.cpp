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

// A name in an attribute value: blanks at either end as %20, a name that begins with // after
// /., a drive's full path (where the system has drives) as /C:/ and its \ as /.
void append_attribute(std::string& out, std::string_view name, pixpage::Drives drives) {
  std::size_t lead = 0;
  while (lead < name.size() && name[lead] == ' ') ++lead;
  std::size_t trail = 0;
  while (trail < name.size() - lead && name[name.size() - 1 - trail] == ' ') ++trail;
  const std::string_view core = name.substr(lead, name.size() - lead - trail);
  for (std::size_t i = 0; i < lead; ++i) out += "%20";
  const bool drive = drives == pixpage::Drives::kFullPaths && lead == 0 && core.size() >= 3 &&
                     is_ascii_letter(core[0]) && core[1] == ':' &&
                     (core[2] == '\\' || core[2] == '/');
  if (drive) {
    out += '/';
    out += core.substr(0, 2);
    for (const char c : core.substr(2)) {
      if (c == '\\') {
        out += '/';
      } else {
        append_attribute_byte(out, c);
      }
    }
  } else {
    if (lead == 0 && core.starts_with("//")) out += "/.";
    for (const char c : core) append_attribute_byte(out, c);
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

// windows-1252 as the WHATWG index has it: the bytes not listed stand for themselves.
std::uint32_t windows_1252(unsigned char byte) {
  static constexpr std::pair<unsigned char, std::uint32_t> kIndex[] = {
      {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
      {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160},
      {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019},
      {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
      {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153},
      {0x9E, 0x017E}, {0x9F, 0x0178},
  };
  for (const auto& [from, to] : kIndex) {
    if (from == byte) return to;
  }
  return byte;
}

void append_text(std::string& out, std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      auto [code, length] = utf8_at(name, i);
      if (length == 0) {
        code = windows_1252(byte);
        length = 1;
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

std::string plain_entry_block(std::string_view name, Drives drives) {
  std::string block = "<IMG SRC=";
  block += '"';
  append_attribute(block, name, drives);
  block += '"';
  block += "><BR><A HREF=";
  block += '"';
  append_attribute(block, name, drives);
  block += '"';
  block += " SRC=";
  block += '"';
  append_attribute(block, name, drives);
  block += '"';
  block += ">";
  append_text(block, name);
  block += "</A><P>";
  return block;
}

// For a year of four digits.
std::string plain_footer_block(const platform::Date& date) {
  if (date.year < 1000 || date.year > 9999) throw std::invalid_argument("not a four-digit year");
  char stamp[11];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d", date.month, date.day, date.year);
  std::string block = "<P><FONT SIZE=";
  block += '"';
  block += "-2";
  block += '"';
  block += ">";
  block.append(stamp, 10);
  block += "<A HREF=";
  block += '"';
  block += "https://pixpage.example.org/";
  block += '"';
  block += "> PIXPAGE v 1.0</A>";
  return block;
}

}  // namespace pixpage::testing

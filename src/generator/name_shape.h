// What the first bytes of a name say of it before it is read, and which of its bytes belong
// together as one character: what the reading of a name on Windows and the URL the page makes
// of it both go by.
#pragma once

#include <array>
#include <string_view>

namespace pixpage {

// The bytes that begin a character of two bytes in a code page: the byte after one of them is
// the second of that character, whatever its value. In code page 932 the second byte of 表 and
// of ソ is 0x5C, which is no \ there.
using LeadBytes = std::array<bool, 256>;
inline constexpr LeadBytes kNoLeadBytes{};

namespace name_shape {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool begins_with_folded(std::string_view name, std::string_view lower) {
  if (name.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (ascii_lower(name[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace name_shape

// Whether `name` is the URL of a picture elsewhere: it begins with http://, https:// or file://,
// the letters in any case. Other schemes are not taken for one: javascript: would run script
// on a click.
constexpr bool is_url(std::string_view name) {
  using name_shape::begins_with_folded;
  const char first = name_shape::ascii_lower(name.empty() ? '\0' : name[0]);
  if (first == 'h')
    return begins_with_folded(name, "http://") || begins_with_folded(name, "https://");
  return first == 'f' && begins_with_folded(name, "file://");
}

// The separators of a Windows path.
constexpr bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// A full Windows path: a letter, a colon and a separator.
constexpr bool begins_with_drive(std::string_view name) {
  if (name.size() < 3 || name[1] != ':' || !is_separator(name[2])) return false;
  const char letter = name_shape::ascii_lower(name[0]);
  return letter >= 'a' && letter <= 'z';
}

// On Windows, a name whose first two characters are separators, in any mix: a name on another
// machine (\\server\share\...) or in a namespace of the system's own (\\?\..., \\.\...).
constexpr bool begins_with_two_separators(std::string_view name) {
  return name.size() >= 2 && is_separator(name[0]) && is_separator(name[1]);
}

}  // namespace pixpage

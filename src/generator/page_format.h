// The bytes of the page: one entry block per name and the footer block. Pure functions that
// build into storage the caller owns, so that making a page allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/clock.h"

namespace pixpage {

inline constexpr std::string_view kHomePageUrl = "https://pixpage.example.org/";
inline constexpr std::size_t kMaxBlockSize = 32767;

// Room for the longest block that may be written, and for one piece of a name beyond it: the
// pieces are stored whole and checked against the limit after.
inline constexpr std::size_t kBlockSlack = 16;
using BlockBuffer = std::array<char, kMaxBlockSize + kBlockSlack>;

// Builds the entry block of `name` in `out` and returns it, or returns an empty view (and
// writes nothing) when the block would be longer than kMaxBlockSize.
//
// In the three attribute values the name is a relative URL inside double quotes: control
// bytes, bytes above 0x7E and " # % : ? \ become %XX, & becomes &amp;, and a name that begins
// with // (after any blanks, which a browser skips) gets /. in front, so that it stays a path
// on this host. In the link text & < > become entities, every well-formed UTF-8 sequence
// becomes the character reference of its code point and every other byte from 0x80 up that
// of its windows-1252 character: the page is pure ASCII. A name of bytes that need none of
// this gives a block of 4n + 41 bytes.
std::string_view build_entry_block(BlockBuffer& out, std::string_view name);

// The ten bytes "MM-DD-YYYY".
struct DateStamp {
  std::array<char, 10> bytes;
  std::string_view view() const { return {bytes.data(), bytes.size()}; }
};
DateStamp format_date_stamp(const platform::Date& date);

// Builds the footer block in `out` and returns it: 58 bytes plus the home-page URL.
std::string_view build_footer_block(BlockBuffer& out, const platform::Date& date);

}  // namespace pixpage

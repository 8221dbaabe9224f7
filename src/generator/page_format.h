// The bytes of the page: one entry block per name and the footer block. Pure functions that
// build into storage the caller owns, so that making a page allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "generator/byte_scan.h"
#include "generator/name_shape.h"
#include "platform/clock.h"

namespace pixpage {

inline constexpr std::string_view kHomePageUrl = "https://pixpage.example.org/";
inline constexpr std::size_t kMaxBlockSize = 32767;

// Room for the longest block that may be written, and for what is stored beyond the end of a
// piece: the pieces of a name's bytes are stored whole and checked against the limit after, a
// short run is moved in moves of a fixed width, and a run of bytes that become %XX is written
// 48 bytes at a time, or 49.
inline constexpr std::size_t kBlockSlack = 64;
using BlockBuffer = std::array<char, kMaxBlockSize + kBlockSlack>;

// How the system that the page is made on names a file by a path. Where file names are bytes
// only / is a separator. On Windows \ is one too, a letter, a colon and a separator begin a
// full path, two separators a name on another machine, and one separator a path on the drive or
// share of the current folder, `root`.
struct PathRules {
  bool windows = false;
  std::string_view root;  // "C:" or "\\server\share", in UTF-8; empty where it is not known
};

// The drive ("C:") or the share ("\\server\share") of the full path of a Windows folder, as
// PathRules::root takes it; empty for a path of any other form.
std::string_view root_of_folder(std::string_view folder);

// Builds the entry block of `name` in `out` and returns it, or returns an empty view (and
// writes nothing) when the block would be longer than kMaxBlockSize. Where the name is kept in
// the bytes of a code page with characters of two bytes, `lead_bytes` are that code page's.
//
// In the three attribute values the name is a relative URL inside double quotes: control
// bytes, bytes above 0x7E and " # % : ? \ | become %XX, & becomes &amp;, the spaces before its
// first other byte and after its last become %20 (a browser drops them), and a name that
// begins with // gets /. in front, so that it stays a path on this host. A name that begins
// with http://, https:// or file:// is the URL it is: only blanks, control bytes, bytes from
// 0x7F up and " become %XX, & &amp;. On Windows (`rules`) every \ is / (but the second byte of
// a character of two bytes), a full path is written /C:/..., a name on another machine
// //server/..., and one that begins with one separator after the root. In the link text & < >
// become entities and every well-formed UTF-8 sequence becomes the character reference of its
// code point; every other byte stands as it is. A name of bytes that need none of this gives a
// block of 4n + 41 bytes. The name's bytes are scanned in `scans`; the block is the same in
// every form.
std::string_view build_entry_block(BlockBuffer& out, std::string_view name,
                                   const PathRules& rules = {},
                                   const LeadBytes& lead_bytes = kNoLeadBytes,
                                   ScanForm scans = kBaselineScanForm);

// "MM-DD-YYYY": the month, the day, and the year as its century followed by the two digits of
// the year within it. So it is ten bytes up to the year 9999 and takes all the digits of a
// later year (01-01-10000). Empty for a year before 0, which has no century to write.
struct DateStamp {
  std::array<char, 16> bytes;  // room for the year 2147483647
  std::size_t size;
  std::string_view view() const { return {bytes.data(), size}; }
};
DateStamp format_date_stamp(const platform::Date& date);

// Builds the footer block in `out` and returns it: 58 bytes plus the home-page URL, and one
// byte more for each digit of a year past 9999. Empty, with nothing built, when the date has no
// stamp.
std::string_view build_footer_block(BlockBuffer& out, const platform::Date& date);

}  // namespace pixpage

// The bytes of the page: one entry block per name and the footer block. Pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace pixpage {

inline constexpr std::string_view kHomePageUrl = "https://pixpage.example.org/";
inline constexpr std::size_t kMaxBlockSize = 32767;

// Appends `name` as a relative URL inside a double-quoted attribute value: control bytes,
// bytes above 0x7E and " # % : ? \ become %XX; & becomes &amp;.
void append_url_attribute(std::string& out, std::string_view name);

// Appends `name` as the visible text of a link: & < > become entities.
void append_link_text(std::string& out, std::string_view name);

// Replaces `out` with the entry block of `name`. For a name without bytes that need encoding
// the block is 4n + 41 bytes long.
void build_entry_block(std::string& out, std::string_view name);

// "MM-DD-YYYY".
std::string format_date_stamp(const platform::Date& date);

// Replaces `out` with the footer block: 58 bytes plus the home-page URL.
void build_footer_block(std::string& out, const platform::Date& date);

}  // namespace pixpage

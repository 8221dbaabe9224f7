#include "generator/page_format.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "generator/byte_scan.h"

// What each byte of a name becomes in a block, one table for each place the name stands in:
// the attribute values and the link text. A name is written into the block in one pass over
// it: the runs of bytes that stay as they are copied at once, every other byte (or, in the
// link text, UTF-8 sequence) as its piece, each step checked against the largest block.

namespace pixpage {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr unsigned char byte_of(char c) {
  return static_cast<unsigned char>(c);
}

char* put(char* at, std::string_view piece) {
  std::memcpy(at, piece.data(), piece.size());
  return at + piece.size();
}

// The two hex digits of each byte value, the first in the low byte.
constexpr std::array<std::uint16_t, 256> kHexPairs = [] {
  std::array<std::uint16_t, 256> pairs{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    pairs[byte] = static_cast<std::uint16_t>(byte_of(kHexDigits[byte >> 4]) |
                                             byte_of(kHexDigits[byte & 0xF]) << 8);
  }
  return pairs;
}();

// "&#xH;", the character reference of `code` (upper-case hex without leading zeros), at `at`;
// returns its length, at most 10, and writes no more than 11 bytes.
constexpr std::size_t put_reference(char* at, std::uint32_t code) {
  const std::size_t digits = (std::bit_width(code | 1u) + 3) / 4;
  // The six digits a code point may have, the first in the lowest byte; then the leading zeros
  // are shifted out, without a branch on how many there are.
  const std::uint64_t six = kHexPairs[code >> 16 & 0xFF] |
                            std::uint64_t{kHexPairs[code >> 8 & 0xFF]} << 16 |
                            std::uint64_t{kHexPairs[code & 0xFF]} << 32;
  const std::uint64_t hex = six >> (8 * (6 - digits));
  at[0] = '&';
  at[1] = '#';
  at[2] = 'x';
  if (std::is_constant_evaluated() || std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < 8; ++i) at[3 + i] = static_cast<char>(hex >> (8 * i));
  } else {
    std::memcpy(at + 3, &hex, sizeof hex);
  }
  at[3 + digits] = ';';
  return 4 + digits;
}

// What each byte becomes in one place: its piece, always stored whole (the block buffer has
// room for one beyond the largest block), and the length of it.
constexpr std::size_t kPieceRoom = kBlockSlack;
struct Pieces {
  std::array<std::array<char, kPieceRoom>, 256> bytes;
  std::array<unsigned char, 256> sizes;

  constexpr void set(std::size_t byte, std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) bytes[byte][i] = piece[i];
    sizes[byte] = static_cast<unsigned char>(piece.size());
  }
  constexpr void set_reference(std::size_t byte, std::uint32_t code) {
    sizes[byte] = static_cast<unsigned char>(put_reference(bytes[byte].data(), code));
  }
  constexpr bool stays(std::size_t byte) const {
    return sizes[byte] == 1 && byte_of(bytes[byte][0]) == byte;
  }
};

// Whether `Stops`, the bytes at which a run of a name that is copied as it is ends, holds every
// byte that does not stay as it is in `pieces` (and any more that are quick to test with them).
template <typename Stops>
constexpr bool stops_at_every_change(const Pieces& pieces) {
  for (std::size_t byte = 0; byte < 256; ++byte) {
    if (!pieces.stays(byte) && !Stops::table[byte]) return false;
  }
  return true;
}

// In an attribute value a name is a relative URL inside double quotes: control bytes and bytes
// from 0x80 up are no part of a URL, " would end the value, # and ? start a fragment or a
// query, % an escape, : a scheme, and \ is read as /. They become %XX; & becomes its entity.
struct AttributeValue {
  static constexpr Pieces pieces = [] {
    Pieces pieces{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      const char escape[] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      const bool escaped = byte < 0x20 || byte >= 0x7F ||
                           std::string_view{"\"#%:?\\"}.find(c) != std::string_view::npos;
      pieces.set(byte, c == '&'  ? "&amp;"
                       : escaped ? std::string_view{escape, 3}
                                 : std::string_view{&c, 1});
    }
    return pieces;
  }();
  // With $ ; < = > besides, which are rare in names.
  using Stops = ByteRanges<AlsoIn::kControlAndHigh, ByteRange{'"', '&'}, ByteRange{':', '?'},
                           ByteRange{'\\', '\\'}>;
  static constexpr bool kReadsUtf8 = false;
};
static_assert(stops_at_every_change<AttributeValue::Stops>(AttributeValue::pieces));

// Bytes 0x80 to 0x9F as the windows-1252 decoder of the WHATWG Encoding Standard reads them;
// the five it leaves undefined stand for themselves. From 0xA0 up each byte is its own code.
constexpr std::uint32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// In the link text & < > become their entities and every byte from 0x80 up the reference of
// its character, so that the page is pure ASCII: a well-formed UTF-8 sequence is read as one
// character (below), any other byte as windows-1252.
struct LinkText {
  static constexpr Pieces pieces = [] {
    Pieces pieces{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      if (byte >= 0x80) {
        pieces.set_reference(
            byte, byte < 0xA0 ? kWindows1252[byte - 0x80] : static_cast<std::uint32_t>(byte));
      } else {
        pieces.set(byte, c == '&'   ? "&amp;"
                         : c == '<' ? "&lt;"
                         : c == '>' ? "&gt;"
                                    : std::string_view{&c, 1});
      }
    }
    return pieces;
  }();
  // With = besides.
  using Stops = ByteRanges<AlsoIn::kHigh, ByteRange{'&', '&'}, ByteRange{'<', '>'}>;
  static constexpr bool kReadsUtf8 = true;
};
static_assert(stops_at_every_change<LinkText::Stops>(LinkText::pieces));
// So a run that stays as it is in the attribute value stays in the link text too.
static_assert(stops_at_every_change<AttributeValue::Stops>(LinkText::pieces));

// The well-formed UTF-8 sequences (shortest form, no surrogate, at most U+10FFFF) by their first
// byte: how many bytes they take, the range of their second byte, and the bits of the third and
// fourth that make them continuation bytes (0x80 to 0xBF) where they belong to it. No sequence
// starts with a byte of length 0.
struct Lead {
  unsigned char length;
  unsigned char low;
  unsigned char span;  // the second byte is from low to low + span
  std::uint16_t later;
};
constexpr std::array<Lead, 256> kLeads = [] {
  std::array<Lead, 256> leads{};
  for (std::size_t byte = 0xC2; byte <= 0xF4; ++byte) {
    const int length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    leads[byte] = {static_cast<unsigned char>(length), 0x80, 0x3F,
                   static_cast<std::uint16_t>(length == 2   ? 0
                                              : length == 3 ? 0x00C0
                                                            : 0xC0C0)};
  }
  leads[0xE0] = {3, 0xA0, 0x1F, 0x00C0};  // no shorter forms
  leads[0xED] = {3, 0x80, 0x1F, 0x00C0};  // no surrogates
  leads[0xF0] = {4, 0x90, 0x2F, 0xC0C0};  // no shorter forms
  leads[0xF4] = {4, 0x80, 0x0F, 0xC0C0};  // nothing above U+10FFFF
  return leads;
}();

struct Character {
  std::uint32_t code;
  std::size_t length;  // bytes of the name it takes; 0 when no sequence starts here
};

// The sequence that starts at `from`, if one does. The bytes after the first are judged all at
// once rather than with a branch each: in a name of bytes from 0x80 up there may be no pattern
// in them for the processor to learn.
Character character_at(const char* from, const char* end) {
  const unsigned first = byte_of(from[0]);
  const Lead& lead = kLeads[first];
  const auto left = static_cast<std::size_t>(end - from);
  const unsigned second = left > 1 ? byte_of(from[1]) : 0;
  const unsigned third = left > 2 ? byte_of(from[2]) : 0;
  const unsigned fourth = left > 3 ? byte_of(from[3]) : 0;
  const bool well_formed = (lead.length - 1u < left) & (second - lead.low <= lead.span) &
                           ((((third | fourth << 8) ^ 0x8080u) & lead.later) == 0);
  const std::uint32_t bits = (first & (0x7Fu >> lead.length)) << 18 | (second & 0x3Fu) << 12 |
                             (third & 0x3Fu) << 6 | (fourth & 0x3Fu);
  return {bits >> (6 * (4 - lead.length)), well_formed ? lead.length : 0u};
}

// The block under construction. Every append is checked against the largest block, less the
// room kept for the last piece, and appends nothing when it would pass it; the last piece then
// ends the block without a check.
class Block {
 public:
  Block(BlockBuffer& out, std::string_view last)
      : start_(out.data()),
        at_(start_),
        limit_(start_ + kMaxBlockSize - last.size()),
        last_(last) {}

  template <typename... Pieces>
  bool append(Pieces... pieces) {
    if ((std::string_view{pieces}.size() + ...) > static_cast<std::size_t>(limit_ - at_)) {
      return false;
    }
    ((at_ = put(at_, pieces)), ...);
    return true;
  }

  // `bytes` as `Context` encodes them, in one pass: the bytes that change each as its piece,
  // the runs of bytes that stay as they are copied at once.
  template <typename Context>
  bool append_encoded(std::string_view bytes) {
    const char* from = bytes.data();
    const char* const end = from + bytes.size();
    while (from != end) {
      // Each byte as its piece, up to the next one that stays. A piece is stored whole and
      // counted after.
      char* at = at_;
      do {
        Character character{0, 0};
        if constexpr (Context::kReadsUtf8) character = character_at(from, end);
        if (character.length != 0) {
          at += put_reference(at, character.code);
          from += character.length;
        } else {
          const unsigned char byte = byte_of(*from);
          std::memcpy(at, Context::pieces.bytes[byte].data(), kPieceRoom);
          at += Context::pieces.sizes[byte];
          ++from;
        }
        if (at > limit_) return false;
      } while (from != end && Context::Stops::table[byte_of(*from)]);
      at_ = at;
      if (from == end) break;
      const std::size_t run = Context::Stops::find(from, static_cast<std::size_t>(end - from));
      if (!append(std::string_view{from, run})) return false;
      from += run;
    }
    return true;
  }

  const char* end() const { return at_; }
  // The block, ended with its last piece.
  std::string_view finish() {
    at_ = put(at_, last_);
    return {start_, static_cast<std::size_t>(at_ - start_)};
  }

 private:
  char* const start_;
  char* at_;
  char* const limit_;
  const std::string_view last_;
};

// A value that begins with // once the browser has skipped its blanks names another host.
bool names_a_host(std::string_view name) {
  if (name.empty() || (name[0] != ' ' && name[0] != '/')) return false;
  const std::size_t start = name.find_first_not_of(' ');
  return start != std::string_view::npos && name.size() - start >= 2 && name[start] == '/' &&
         name[start + 1] == '/';
}
constexpr std::string_view kLocalPrefix = "/.";

constexpr std::string_view kImage = "<IMG SRC=\"";
constexpr std::string_view kLink = "\"><BR><A HREF=\"";
constexpr std::string_view kLinkSource = "\" SRC=\"";
constexpr std::string_view kText = "\">";
constexpr std::string_view kEnd = "</A><P>";

}  // namespace

std::string_view build_entry_block(BlockBuffer& out, std::string_view name) {
  // Up to the first byte that the attribute value changes, the name stays as it is in both
  // places; from there each place encodes it.
  const std::size_t plain = AttributeValue::Stops::find(name.data(), name.size());
  const std::string_view head = name.substr(0, plain);
  const std::string_view rest = name.substr(plain);
  Block block(out, kEnd);
  block.append(kImage);
  const char* const value = block.end();
  if (names_a_host(name)) block.append(kLocalPrefix);
  if (!block.append(head) || !block.append_encoded<AttributeValue>(rest)) return {};
  // The name stands three times as the same value: encoded once and copied.
  const std::string_view url{value, static_cast<std::size_t>(block.end() - value)};
  const bool fits = block.append(kLink, url, kLinkSource, url, kText, head) &&
                    block.append_encoded<LinkText>(rest);
  return fits ? block.finish() : std::string_view{};
}

DateStamp format_date_stamp(const platform::Date& date) {
  const auto two = [](char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
  };
  DateStamp stamp{};
  if (date.year < 0) return stamp;
  two(&stamp.bytes[0], date.month);
  stamp.bytes[2] = '-';
  two(&stamp.bytes[3], date.day);
  stamp.bytes[5] = '-';
  // The century in two digits, or in as many as it has, then the year within it in two.
  int century = date.year / 100;
  std::size_t digits = 2;
  for (int rest = century / 100; rest > 0; rest /= 10) ++digits;
  for (std::size_t at = 6 + digits; at-- > 6; century /= 10) {
    stamp.bytes[at] = static_cast<char>('0' + century % 10);
  }
  two(&stamp.bytes[6 + digits], date.year % 100);
  stamp.size = 6 + digits + 2;
  return stamp;
}

std::string_view build_footer_block(BlockBuffer& out, const platform::Date& date) {
  const DateStamp stamp = format_date_stamp(date);
  if (stamp.size == 0) return {};
  char* at = put(out.data(), "<P><FONT SIZE=\"-2\">");
  at = put(at, stamp.view());
  at = put(at, "<A HREF=\"");
  at = put(at, kHomePageUrl);
  at = put(at, "\"> PIXPAGE v 1.0</A>");
  return {out.data(), static_cast<std::size_t>(at - out.data())};
}

}  // namespace pixpage

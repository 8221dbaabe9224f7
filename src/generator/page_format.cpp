#include "generator/page_format.h"

#include <cstdint>
#include <cstring>

#include "generator/byte_scan.h"

namespace pixpage {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr unsigned char byte_of(char c) {
  return static_cast<unsigned char>(c);
}

// How many bytes each byte takes inside a URL attribute: 1 as it is, 3 as %XX, 5 as &amp;.
constexpr std::array<unsigned char, 256> make_url_sizes() {
  std::array<unsigned char, 256> sizes{};
  for (std::size_t byte = 0; byte < 256; ++byte) sizes[byte] = byte < 0x20 || byte > 0x7E ? 3 : 1;
  for (char c : std::string_view{"\"#%:?\\"}) sizes[byte_of(c)] = 3;
  sizes['&'] = 5;
  return sizes;
}
constexpr std::array<unsigned char, 256> kUrlSizes = make_url_sizes();

// The entity of each byte below 0x80 that the link text cannot carry as it is.
constexpr std::string_view text_entity(std::size_t byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return {};
  }
}

// How many bytes each byte below 0x80 takes in link text; 0 for the bytes from 0x80 up, whose
// size depends on the bytes that follow.
constexpr std::array<unsigned char, 256> make_text_sizes() {
  std::array<unsigned char, 256> sizes{};
  for (std::size_t byte = 0; byte < 0x80; ++byte) {
    const std::size_t entity = text_entity(byte).size();
    sizes[byte] = static_cast<unsigned char>(entity == 0 ? 1 : entity);
  }
  return sizes;
}
constexpr std::array<unsigned char, 256> kTextSizes = make_text_sizes();

// The bytes that are not written as they are: in a URL attribute, in link text, in either.
using UrlSpecials = ByteSet<AlsoIn::kControlAndHigh, '"', '#', '%', ':', '?', '\\', '&'>;
using TextSpecials = ByteSet<AlsoIn::kHigh, '&', '<', '>'>;
using Specials = ByteSet<AlsoIn::kControlAndHigh, '"', '#', '%', ':', '?', '\\', '&', '<', '>'>;

constexpr bool specials_match_sizes() {
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const bool url = kUrlSizes[byte] != 1;
    const bool text = kTextSizes[byte] != 1;
    if (UrlSpecials::table[byte] != url || TextSpecials::table[byte] != text ||
        Specials::table[byte] != (url || text)) {
      return false;
    }
  }
  return true;
}
static_assert(specials_match_sizes());

// Bytes 0x80 to 0x9F as the windows-1252 decoder of the WHATWG Encoding Standard reads them;
// the five it leaves undefined stand for themselves. From 0xA0 up each byte is its own code.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct Character {
  char32_t code;
  std::size_t length;  // bytes of the name it takes
};

// The character that starts at byte `at` (0x80 or more): a well-formed UTF-8 sequence (shortest
// form, no surrogate, at most U+10FFFF) as its code point, else that one byte as windows-1252.
Character character_at(std::string_view name, std::size_t at) {
  const unsigned char lead = byte_of(name[at]);
  std::size_t length = 1;
  // The range of the second byte; the later ones are always 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // shorter forms
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // shorter forms
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  }
  if (length > 1 && length <= name.size() - at) {
    char32_t code = lead & (0x7Fu >> length);
    std::size_t i = 1;
    for (; i < length; ++i) {
      const unsigned char next = byte_of(name[at + i]);
      if (next < low || next > high) break;
      code = code << 6 | (next & 0x3Fu);
      low = 0x80;
      high = 0xBF;
    }
    if (i == length) return {code, length};
  }
  return {lead < 0xA0 ? kWindows1252[lead - 0x80] : lead, 1};
}

std::size_t hex_digits(char32_t code) {
  std::size_t digits = 1;
  while (code >> (4 * digits) != 0) ++digits;
  return digits;
}

// "&#xH;": upper-case hex without leading zeros.
std::size_t reference_size(char32_t code) {
  return hex_digits(code) + 4;
}

struct Sixteen {
  std::uint64_t low, high;
};

// A piece of `Piece`'s size up to twice that: its first and its last bytes, which may overlap,
// read and then written.
template <typename Piece>
void put_two(char* at, const char* from, std::size_t size) {
  Piece head;
  Piece tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
  std::memcpy(at, &head, sizeof head);
  std::memcpy(at + size - sizeof tail, &tail, sizeof tail);
}

// The pieces of a name are mostly short: they are copied in place rather than by a call.
char* put(char* at, const char* from, std::size_t size) {
  if (size > 32) {
    std::memcpy(at, from, size);
  } else if (size >= 16) {
    put_two<Sixteen>(at, from, size);
  } else if (size >= 8) {
    put_two<std::uint64_t>(at, from, size);
  } else if (size >= 4) {
    put_two<std::uint32_t>(at, from, size);
  } else if (size >= 2) {
    put_two<std::uint16_t>(at, from, size);
  } else if (size == 1) {
    *at = *from;
  }
  return at + size;
}
char* put(char* at, std::string_view piece) {
  return put(at, piece.data(), piece.size());
}

char* put_reference(char* at, char32_t code) {
  at = put(at, "&#x");
  for (std::size_t digit = hex_digits(code); digit-- > 0;)
    *at++ = kHexDigits[(code >> (4 * digit)) & 0xF];
  *at++ = ';';
  return at;
}

// A value that begins with // once the browser has skipped its blanks names another host.
bool names_a_host(std::string_view name) {
  if (name.empty() || (name[0] != ' ' && name[0] != '/')) return false;
  const std::size_t start = name.find_first_not_of(' ');
  return start != std::string_view::npos && name.size() - start >= 2 && name[start] == '/' &&
         name[start + 1] == '/';
}
constexpr std::string_view kLocalPrefix = "/.";

// Every special byte and only $ ; = besides, which are rare in names: quicker to test than the
// special bytes themselves.
using AroundSpecials = ByteRanges<AlsoIn::kControlAndHigh, ByteRange{0x22, 0x26},
                                  ByteRange{0x3A, 0x3F}, ByteRange{0x5C, 0x5C}>;

// Whether the bytes of `name` from `at` on, where a byte around the special ones stands, are
// plain. Out of line: most names have none of those bytes.
[[gnu::noinline]] bool plain_from(std::string_view name, std::size_t at) {
  return !Specials::table[byte_of(name[at])] &&
         at + 1 +
                 find_through<Specials, AroundSpecials>(name.data() + at + 1,
                                                        name.size() - at - 1) ==
             name.size();
}

bool is_plain(std::string_view name) {
  const std::size_t around = AroundSpecials::find(name.data(), name.size());
  return (around == name.size() || plain_from(name, around)) && !names_a_host(name);
}

// The offset of the next byte of `Set` from `at` on, or the size of the name.
template <typename Set>
std::size_t next_of(std::string_view name, std::size_t at) {
  return at + Set::find(name.data() + at, name.size() - at);
}

// Bytes that stay as they are are counted and copied in runs, not one by one.
std::size_t url_size(std::string_view name) {
  std::size_t size = name.size() + (names_a_host(name) ? kLocalPrefix.size() : 0);
  for (std::size_t i = next_of<UrlSpecials>(name, 0); i < name.size();
       i = next_of<UrlSpecials>(name, i + 1)) {
    size += kUrlSizes[byte_of(name[i])] - 1u;
  }
  return size;
}

char* put_url(char* at, std::string_view name) {
  if (names_a_host(name)) at = put(at, kLocalPrefix);
  for (std::size_t run = 0;;) {
    const std::size_t i = next_of<UrlSpecials>(name, run);
    at = put(at, name.data() + run, i - run);
    if (i == name.size()) return at;
    const unsigned char byte = byte_of(name[i]);
    if (byte == '&') {
      at = put(at, "&amp;");
    } else {
      *at++ = '%';
      *at++ = kHexDigits[byte >> 4];
      *at++ = kHexDigits[byte & 0x0F];
    }
    run = i + 1;
  }
}

std::size_t link_text_size(std::string_view name) {
  std::size_t size = 0;
  for (std::size_t run = 0;;) {
    const std::size_t i = next_of<TextSpecials>(name, run);
    size += i - run;
    if (i == name.size()) return size;
    const unsigned char byte = byte_of(name[i]);
    if (byte < 0x80) {
      size += kTextSizes[byte];
      run = i + 1;
    } else {
      const Character character = character_at(name, i);
      size += reference_size(character.code);
      run = i + character.length;
    }
  }
}

char* put_link_text(char* at, std::string_view name) {
  for (std::size_t run = 0;;) {
    const std::size_t i = next_of<TextSpecials>(name, run);
    at = put(at, name.data() + run, i - run);
    if (i == name.size()) return at;
    const unsigned char byte = byte_of(name[i]);
    if (byte < 0x80) {
      at = put(at, text_entity(byte));
      run = i + 1;
    } else {
      const Character character = character_at(name, i);
      at = put_reference(at, character.code);
      run = i + character.length;
    }
  }
}

constexpr std::string_view kImage = "<IMG SRC=\"";
constexpr std::string_view kLink = "\"><BR><A HREF=\"";
constexpr std::string_view kLinkSource = "\" SRC=\"";
constexpr std::string_view kText = "\">";
constexpr std::string_view kEnd = "</A><P>";
constexpr std::size_t kFixed =
    kImage.size() + kLink.size() + kLinkSource.size() + kText.size() + kEnd.size();

// Most names need no encoding: the block is its fixed pieces and four copies of the name.
std::string_view build_plain_block(BlockBuffer& out, std::string_view name) {
  const std::size_t n = name.size();
  if (kFixed + 4 * n > out.size()) return {};
  char* const first = put(out.data(), kImage);
  char* const second = first + n + kLink.size();
  char* const third = second + n + kLinkSource.size();
  char* const fourth = third + n + kText.size();
  // A short name is read once, as its first and last few bytes, and written to each place in
  // two stores that may overlap.
  const auto copy_short = [&](auto piece) {
    constexpr std::size_t k = sizeof piece;
    auto head = piece;
    auto tail = piece;
    std::memcpy(&head, name.data(), k);
    std::memcpy(&tail, name.data() + n - k, k);
    for (char* place : {first, second, third, fourth}) {
      std::memcpy(place, &head, k);
      std::memcpy(place + n - k, &tail, k);
    }
  };
  if (n >= 16 && n <= 32) {
    copy_short(Sixteen{});
  } else if (n >= 8 && n < 16) {
    copy_short(std::uint64_t{});
  } else {
    for (char* place : {first, second, third, fourth}) put(place, name);
  }
  put(first + n, kLink);
  put(second + n, kLinkSource);
  put(third + n, kText);
  const char* const end = put(fourth + n, kEnd);
  return {out.data(), static_cast<std::size_t>(end - out.data())};
}

// The most bytes one byte of a name takes: in an attribute value "&amp;", in the link text the
// reference of a windows-1252 character such as "&#x20AC;".
constexpr std::size_t kMostUrlBytes = 5;
constexpr std::size_t kMostTextBytes = 8;
// The longest name whose block fits however it is encoded.
constexpr std::size_t kLongestUnmeasured =
    (kMaxBlockSize - kFixed - 3 * kLocalPrefix.size()) / (3 * kMostUrlBytes + kMostTextBytes);

// Out of line, so that the usual plain block is built without saving what this one needs.
[[gnu::noinline]] std::string_view build_encoded_block(BlockBuffer& out, std::string_view name) {
  // A longer name is measured first, so that nothing is written for a block that cannot be; a
  // shorter one fits in any case and is built in one pass, no byte checked against the room.
  if (name.size() > kLongestUnmeasured &&
      kFixed + 3 * url_size(name) + link_text_size(name) > out.size()) {
    return {};
  }
  char* const value = put(out.data(), kImage);
  char* at = put_url(value, name);
  // The name stands three times as the same attribute value: encode it once and copy it.
  const std::string_view url{value, static_cast<std::size_t>(at - value)};
  at = put(at, kLink);
  at = put(put(at, url), kLinkSource);
  at = put(put(at, url), kText);
  at = put(put_link_text(at, name), kEnd);
  return {out.data(), static_cast<std::size_t>(at - out.data())};
}

}  // namespace

std::string_view build_entry_block(BlockBuffer& out, std::string_view name) {
  return is_plain(name) ? build_plain_block(out, name) : build_encoded_block(out, name);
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

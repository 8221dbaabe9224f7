#include "generator/page_format.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "generator/byte_scan.h"
#include "generator/utf8.h"

// What each byte of a name becomes in a block, one table for each place the name stands in and
// for each form its URL takes there: a path of this system (with / alone a separator, or on
// Windows with \ too), a URL of its own, and the link text. What depends on a byte's place in
// the name (the blanks at either end, a //, a drive or a scheme at the start) is settled before
// the tables. A name is written into the block in one pass over it: the runs of bytes that stay
// as they are copied at once, every other byte (or, in the link text, UTF-8 sequence; in a
// Windows path kept in a code page's bytes, character of two bytes) as its piece, each step
// checked against the largest block.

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

// `kSize` bytes from `from` to `to`, all read before any is written: the two may overlap.
template <std::size_t kSize>
[[gnu::always_inline]] inline void move_fixed(char* to, const char* from) {
  // Each sixteen in a vector of its own: an array would be kept on the stack, behind its guard.
  static_assert(kSize == 16 || kSize == 32 || kSize == 64);
  byte_scan::Sixteen first;
  std::memcpy(&first, from, 16);
  if constexpr (kSize == 16) {
    std::memcpy(to, &first, 16);
  } else {
    byte_scan::Sixteen second;
    std::memcpy(&second, from + 16, 16);
    if constexpr (kSize == 64) {
      byte_scan::Sixteen third;
      byte_scan::Sixteen fourth;
      std::memcpy(&third, from + 32, 16);
      std::memcpy(&fourth, from + 48, 16);
      std::memcpy(to + 32, &third, 16);
      std::memcpy(to + 48, &fourth, 16);
    }
    std::memcpy(to, &first, 16);
    std::memcpy(to + 16, &second, 16);
  }
}

// The `size` bytes from `from` to `to`, `kWidth` to `2 * kWidth` of them, as the first and the
// last `kWidth`, which may overlap.
template <std::size_t kWidth>
[[gnu::always_inline]] inline void move_two(char* to, const char* from, std::size_t size) {
  using Bytes = std::conditional_t<kWidth == 16, byte_scan::Sixteen,
                                   std::conditional_t<kWidth == 8, std::uint64_t, std::uint32_t>>;
  static_assert(sizeof(Bytes) == kWidth);
  Bytes first;
  Bytes last;
  std::memcpy(&first, from, kWidth);
  std::memcpy(&last, from + size - kWidth, kWidth);
  std::memcpy(to, &first, kWidth);
  std::memcpy(to + size - kWidth, &last, kWidth);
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

// The references of the characters of two bytes in UTF-8 (U+0080 to U+07FF), the accents of
// the Latin, Greek and Cyrillic letters that names hold most, made beforehand by put_reference:
// each in eight bytes, its length in the last of them.
constexpr std::uint32_t kFirstOfTwoBytes = 0x80;
using ShortReference = std::array<char, 8>;
constexpr std::array<ShortReference, 0x800 - kFirstOfTwoBytes> kTwoByteReferences = [] {
  std::array<ShortReference, 0x800 - kFirstOfTwoBytes> references{};
  for (std::uint32_t code = kFirstOfTwoBytes; code < 0x800; ++code) {
    std::array<char, 16> made{};
    const std::size_t length = put_reference(made.data(), code);
    ShortReference& reference = references[code - kFirstOfTwoBytes];
    for (std::size_t i = 0; i < length; ++i) reference[i] = made[i];
    reference[7] = static_cast<char>(length);
  }
  return references;
}();
static_assert(kTwoByteReferences.back()[7] < 8);

// What each byte becomes in one place: its piece, always stored whole (the block buffer has
// room for one beyond the largest block), and the length of it.
constexpr std::size_t kPieceRoom = 8;
static_assert(kPieceRoom <= kBlockSlack);
struct Pieces {
  std::array<std::array<char, kPieceRoom>, 256> bytes;
  std::array<unsigned char, 256> sizes;

  constexpr void set(std::size_t byte, std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) bytes[byte][i] = piece[i];
    sizes[byte] = static_cast<unsigned char>(piece.size());
  }
  constexpr bool stays(std::size_t byte) const {
    return sizes[byte] == 1 && byte_of(bytes[byte][0]) == byte;
  }
};

// Whether `Stops`, the bytes at which a run of a name that is copied as it is ends, holds every
// byte that does not stay as it is in `pieces` (and any more that are quick to test with them),
// and every byte from 0x80 up where a context reads sequences of bytes that begin there.
template <typename Stops>
constexpr bool stops_at_every_change(const Pieces& pieces, bool and_every_high_byte = false) {
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const bool changes = !pieces.stays(byte) || (and_every_high_byte && byte >= 0x80);
    if (changes && !Stops::table[byte]) return false;
  }
  return true;
}

// The bytes that `pieces` writes as % and the two hex digits of themselves, in a set that the
// widest steps find by the halves of its bytes (byte_halves): a run of them is written sixteen
// at a time.
struct HexBytes {
  std::array<bool, 256> table;
  ByteHalves halves;
};
constexpr HexBytes hex_bytes(const Pieces& pieces) {
  HexBytes hex{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const std::array<char, kPieceRoom>& piece = pieces.bytes[byte];
    hex.table[byte] = pieces.sizes[byte] == 3 && piece[0] == '%' &&
                      piece[1] == kHexDigits[byte >> 4] && piece[2] == kHexDigits[byte & 0xF];
  }
  hex.halves = byte_halves(hex.table);
  return hex;
}

// In an attribute value a name is a relative URL inside double quotes: control bytes and bytes
// from 0x80 up are no part of a URL, " would end the value, # and ? start a fragment or a
// query, % an escape, : a scheme, \ is read as /, and | after a letter is a drive to Firefox.
// They become %XX; & becomes its entity. In a Windows path, \ is the separator that / is in the
// URL.
constexpr Pieces attribute_pieces(bool windows) {
  Pieces pieces{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char escape[] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    const bool escaped = byte < 0x20 || byte >= 0x7F ||
                         std::string_view{"\"#%:?\\|"}.find(c) != std::string_view::npos;
    pieces.set(byte, c == '&'               ? "&amp;"
                     : c == '\\' && windows ? "/"
                     : escaped              ? std::string_view{escape, 3}
                                            : std::string_view{&c, 1});
  }
  return pieces;
}
// With $ ; < = > } ~ besides, which are rare in names: | is found with the control bytes and
// those from 0x80 up, as one range from | on through 0xFF to 0x1F, at no cost of its own.
using AttributeStops = ByteRanges<AlsoIn::kNone, ByteRange{'|', 0x1F}, ByteRange{'"', '&'},
                                  ByteRange{':', '?'}, ByteRange{'\\', '\\'}>;
struct AttributeValue {
  static constexpr Pieces pieces = attribute_pieces(false);
  using Stops = AttributeStops;
  static constexpr bool kReadsUtf8 = false;
  static constexpr bool kReadsPairs = false;
  static constexpr HexBytes hex = hex_bytes(pieces);
};
static_assert(AttributeValue::hex.halves.exact);
static_assert(stops_at_every_change<AttributeValue::Stops>(AttributeValue::pieces));
// A Windows path; where its bytes are those of a code page, a character of two bytes is read
// whole, its second byte as in any other path (a 0x5C there is %5C).
struct WindowsPath {
  static constexpr Pieces pieces = attribute_pieces(true);
  using Stops = AttributeStops;
  static constexpr bool kReadsUtf8 = false;
  static constexpr bool kReadsPairs = true;
  static constexpr std::nullptr_t hex = nullptr;
  static constexpr const Pieces& second_of_pair = AttributeValue::pieces;
};
// Every lead byte is found: they are all from 0x80 up.
static_assert(stops_at_every_change<WindowsPath::Stops>(WindowsPath::pieces, true));

// A URL of its own, which the list may hold as a browser's address bar takes it: what no URL
// holds (blanks, control bytes, bytes from 0x7F up) and " become %XX, & its entity; % # ? :
// the backslash and the rest keep the meaning they have there.
struct UrlValue {
  static constexpr Pieces pieces = [] {
    Pieces pieces{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      const char escape[] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      pieces.set(byte, c == '&'                                   ? "&amp;"
                       : byte <= 0x20 || byte >= 0x7F || c == '"' ? std::string_view{escape, 3}
                                                                  : std::string_view{&c, 1});
    }
    return pieces;
  }();
  // With ! # $ % < = > | } ~ besides, in the ranges around the others.
  using Stops =
      ByteRanges<AlsoIn::kNone, ByteRange{'|', ' '}, ByteRange{'"', '&'}, ByteRange{'<', '>'}>;
  static constexpr bool kReadsUtf8 = false;
  static constexpr bool kReadsPairs = false;
  static constexpr HexBytes hex = hex_bytes(pieces);
};
static_assert(UrlValue::hex.halves.exact);
static_assert(stops_at_every_change<UrlValue::Stops>(UrlValue::pieces));

// In the link text & < > become their entities and a well-formed UTF-8 sequence the reference
// of its character (below), so that a UTF-8 name reads the same whatever character set the
// browser takes the page for; every other byte stands as the list holds it, to be read in the
// browser's own character set, as a name in a code page was meant to be.
struct LinkText {
  static constexpr Pieces pieces = [] {
    Pieces pieces{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      pieces.set(byte, c == '&'   ? "&amp;"
                       : c == '<' ? "&lt;"
                       : c == '>' ? "&gt;"
                                  : std::string_view{&c, 1});
    }
    return pieces;
  }();
  // With = besides.
  using Stops = ByteRanges<AlsoIn::kHigh, ByteRange{'&', '&'}, ByteRange{'<', '>'}>;
  static constexpr bool kReadsUtf8 = true;
  static constexpr bool kReadsPairs = false;
  static constexpr std::nullptr_t hex = nullptr;
};
static_assert(stops_at_every_change<LinkText::Stops>(LinkText::pieces, true));
// So a run that stays as it is in a path's attribute value stays in the link text too.
static_assert(stops_at_every_change<AttributeStops>(LinkText::pieces, true));

// The bytes that a path's value (on either system) and the link text write differently, with
// $ ; = } ~ 0x7F besides, in the ranges around them: in a name without any of them every byte
// stands in every place as the same piece, so that the value, encoded once, is the link text too.
using DifferingStops = ByteRanges<AlsoIn::kNone, ByteRange{'|', 0x1F}, ByteRange{'"', '%'},
                                  ByteRange{':', '?'}, ByteRange{'\\', '\\'}>;
static_assert([] {
  const auto same = [](const Pieces& one, const Pieces& other, std::size_t byte) {
    if (one.sizes[byte] != other.sizes[byte]) return false;
    for (std::size_t i = 0; i < one.sizes[byte]; ++i) {
      if (one.bytes[byte][i] != other.bytes[byte][i]) return false;
    }
    return true;
  };
  for (std::size_t byte = 0; byte < 256; ++byte) {
    // The link text reads a sequence of UTF-8 from every byte from 0x80 up.
    if (DifferingStops::table[byte]) continue;
    if (byte >= 0x80 || !same(AttributeValue::pieces, LinkText::pieces, byte) ||
        !same(WindowsPath::pieces, LinkText::pieces, byte)) {
      return false;
    }
  }
  return true;
}());

// The pieces of every place.
constexpr std::array<const Pieces*, 4> kAllPieces = {&AttributeValue::pieces, &WindowsPath::pieces,
                                                     &UrlValue::pieces, &LinkText::pieces};

// The most bytes a piece of any place makes of one byte of a name; a character reference makes
// fewer of each byte of its sequence (of 5 bits and one more for each byte of it, in hex).
constexpr std::size_t kMostPerByte = [] {
  std::size_t most = 0;
  for (const Pieces* pieces : kAllPieces) {
    for (const unsigned char size : pieces->sizes) most = size > most ? size : most;
  }
  return most;
}();
static_assert([] {
  for (std::size_t length = 2; length <= 4; ++length) {
    if (4 + (5 * length + 1 + 3) / 4 > kMostPerByte * length) return false;
  }
  return true;
}());
// And no byte becomes nothing, so that what a copy writes past a run is written over by what
// the bytes after the run become.
static_assert([] {
  for (const Pieces* pieces : kAllPieces) {
    for (const unsigned char size : pieces->sizes) {
      if (size == 0) return false;
    }
  }
  return true;
}());
// The fixed pieces of an entry block, and the most that stands in front of a value ("/C:", "/.").
constexpr std::size_t kFixedBytes = 41;
constexpr std::size_t kMostInFront = 3;

// Whether the block of a name of `size` bytes, with the current folder's root `root` in front,
// may pass the largest block: only then is each append checked. The name stands four times.
constexpr bool may_pass_the_largest(std::size_t size, std::size_t root) {
  return kFixedBytes + 3 * (kMostInFront + kMostPerByte * root) + 4 * kMostPerByte * size >
         kMaxBlockSize;
}

#if defined(PIXPAGE_SCAN_SIXTEEN)
// The first sixteen of the `left` bytes at `from` (four at least), or as many as there are, the
// first eight in `head` and the rest in `tail`, 0 past `left`, as in the scans' short steps:
// none past `left` is read.
[[gnu::always_inline]] inline void load_run(const char* from, std::size_t left, std::uint64_t& head,
                                            std::uint64_t& tail) {
  tail = 0;
  if (left >= 8) {
    std::memcpy(&head, from, 8);
    if (left >= 16) {
      std::memcpy(&tail, from + 8, 8);
    } else {
      std::memcpy(&tail, from + left - 8, 8);
      tail = tail >> (8 * (15 - left)) >> 8;
    }
  } else {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + left - 4, 4);
    head = first | (std::uint64_t{last} >> (8 * (8 - left))) << 32;
  }
}
static_assert(std::endian::native == std::endian::little);
#endif

#if defined(PIXPAGE_SCAN_THIRTY_TWO)
// The masks that spread sixteen pairs of hex digits (the first eight pairs in one vector, the
// last eight in another) over 48 bytes, each pair after a %: for each byte of the 48, the place
// of its digit in the vector of `pairs`, or 0x80 for none.
constexpr std::array<std::array<char, 16>, 3> hex_spread(std::size_t pairs) {
  std::array<std::array<char, 16>, 3> masks{};
  for (std::size_t at = 0; at < 48; ++at) {
    const std::size_t pair = at / 3;
    const bool digit = at % 3 != 0 && pair / 8 == pairs;
    masks[at / 16][at % 16] = static_cast<char>(digit ? 2 * (pair % 8) + at % 3 - 1 : 0x80);
  }
  return masks;
}
constexpr auto kFirstPairs = hex_spread(0);
constexpr auto kLastPairs = hex_spread(1);
constexpr std::array<char, 48> kPercents = [] {
  std::array<char, 48> percents{};
  for (std::size_t at = 0; at < 48; at += 3) percents[at] = '%';
  return percents;
}();

[[gnu::target("avx2"), gnu::always_inline]] inline __m128i load_sixteen(const void* from) {
  __m128i bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  return bytes;
}

// Of the `left` bytes at `from` (four at least), the run of those at the start, up to sixteen,
// that `Context` writes as % and their two hex digits (its `hex`), each written so at `to`, in
// steps of sixteen bytes; returns how many. Writes 48 bytes whatever their number.
template <typename Context>
[[gnu::target("avx2"), gnu::noinline]] std::size_t put_hex_run(const char* from, std::size_t left,
                                                               char* to) {
  constexpr const ByteHalves& kHex = Context::hex.halves;
  std::uint64_t head;
  std::uint64_t tail;
  load_run(from, left, head, tail);
  const __m128i bytes = _mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head));
  const __m128i half = _mm_set1_epi8(0x0F);
  const __m128i highs = _mm_and_si128(_mm_srli_epi16(bytes, 4), half);
  const __m128i lows = _mm_and_si128(bytes, half);
  const __m128i in = _mm_and_si128(_mm_shuffle_epi8(load_sixteen(kHex.high.data()), highs),
                                   _mm_shuffle_epi8(load_sixteen(kHex.low.data()), lows));
  const unsigned there = left >= 16 ? 0xFFFF : (1u << left) - 1;
  const auto outside =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(in, _mm_setzero_si128())));
  const auto run = static_cast<std::size_t>(std::countr_zero(outside | ~there));
  // The digits of each byte side by side, then spread out after their %.
  const __m128i digits = load_sixteen(kHexDigits);
  const __m128i high_digits = _mm_shuffle_epi8(digits, highs);
  const __m128i low_digits = _mm_shuffle_epi8(digits, lows);
  const __m128i first_pairs = _mm_unpacklo_epi8(high_digits, low_digits);
  const __m128i last_pairs = _mm_unpackhi_epi8(high_digits, low_digits);
  for (std::size_t i = 0; i < 3; ++i) {
    const __m128i spread =
        _mm_or_si128(_mm_shuffle_epi8(first_pairs, load_sixteen(kFirstPairs[i].data())),
                     _mm_shuffle_epi8(last_pairs, load_sixteen(kLastPairs[i].data())));
    const __m128i out = _mm_or_si128(spread, load_sixteen(kPercents.data() + 16 * i));
    std::memcpy(to + 16 * i, &out, sizeof out);
  }
  return run;
}
static_assert(kBlockSlack >= 48);
#endif

#if defined(PIXPAGE_SCAN_SIXTEEN)
// The steps of sixteen bytes have no shuffle of bytes: there, of the `left` bytes at `from`
// (eight at least), the run of those at the start, up to sixteen, that are from 0x80 up, which
// `Context` writes as % and their two hex digits, each written at `to` as its piece, without a
// test between; returns how many. Writes 49 bytes whatever their number.
template <typename Context>
[[gnu::noinline]] std::size_t put_high_run(const char* from, std::size_t left, char* to) {
  static_assert([] {
    for (std::size_t byte = 0x80; byte < 256; ++byte) {
      if (!Context::hex.table[byte]) return false;
    }
    return true;
  }());
  constexpr const Pieces& kPieces = Context::pieces;
  std::uint64_t head;
  std::uint64_t tail;
  load_run(from, left, head, tail);
  // The top bit of each byte that is not from 0x80 up, and of each byte past `left`.
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  const std::uint64_t outside_head = ~head & kTops;
  const std::uint64_t outside_tail = ~tail & kTops;
  const std::size_t run = outside_head != 0   ? byte_scan::first(outside_head) / 8
                          : outside_tail != 0 ? 8 + byte_scan::first(outside_tail) / 8
                                              : 16;
  for (std::size_t i = 0; i < 8; ++i) {
    std::memcpy(to + 3 * i, kPieces.bytes[head >> 8 * i & 0xFF].data(), 4);
  }
  for (std::size_t i = 0; i < 8; ++i) {
    std::memcpy(to + 24 + 3 * i, kPieces.bytes[tail >> 8 * i & 0xFF].data(), 4);
  }
  return run;
}
static_assert(kBlockSlack >= 49);
#endif

// `bytes` as `Context` encodes them, at `at`, in one pass: the bytes that change each as its
// piece, the runs of bytes that stay as they are copied at once. In a context that reads
// characters of two bytes, the byte after one of `lead_bytes` is the second of its character.
// Where the block may pass the largest (kChecked), each step is checked against `limit`, and
// the bytes stop there: then it returns null, else the end of what it wrote. The builders of
// short names take encode_in, built into them, so that `encode` keeps one caller, the general
// builder, which has it inlined.
template <typename Context, bool kChecked>
[[gnu::always_inline]] inline char* encode_in(char* at, const char* limit, std::string_view bytes,
                                              const LeadBytes& lead_bytes, ScanForm scans) {
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  while (from != end) {
#if defined(PIXPAGE_SCAN_SIXTEEN)
    // A run of bytes that each become %XX, sixteen at a time, where the block has room for what
    // a step writes past the run (kBlockSlack): in the widest form where the fourth byte from
    // here is one too (as in a run of more than the two of a character of UTF-8), else where the
    // eighth is, and both are from 0x80 up.
    if constexpr (!std::is_same_v<decltype(Context::hex), const std::nullptr_t>) {
      const auto left = static_cast<std::size_t>(end - from);
      std::size_t run = 0;
#if defined(PIXPAGE_SCAN_THIRTY_TWO)
      if (!kChecked && scans == ScanForm::kThirtyTwo && left >= 4 &&
          Context::hex.table[byte_of(*from)] && Context::hex.table[byte_of(from[3])]) {
        run = put_hex_run<Context>(from, left, at);
      }
#endif
      if (!kChecked && scans == ScanForm::kSixteen && left >= 8 &&
          (byte_of(*from) & byte_of(from[7])) >= 0x80) {
        run = put_high_run<Context>(from, left, at);
      }
      at += 3 * run;
      from += run;
      if (from == end) break;
    }
#endif
    // Each byte as its piece, up to the next one that stays. A piece is stored whole and
    // counted after.
    do {
      const unsigned char byte = byte_of(*from);
      Character character{0, 0};
      if constexpr (Context::kReadsUtf8) character = character_at(from, end);
      if (character.length == 2) {
        const ShortReference& reference = kTwoByteReferences[character.code - kFirstOfTwoBytes];
        std::memcpy(at, reference.data(), reference.size());
        at += static_cast<unsigned char>(reference[7]);
        from += 2;
      } else if (character.length != 0) {
        at += put_reference(at, character.code);
        from += character.length;
      } else {
        std::memcpy(at, Context::pieces.bytes[byte].data(), kPieceRoom);
        at += Context::pieces.sizes[byte];
        ++from;
        if constexpr (Context::kReadsPairs) {
          if (lead_bytes[byte] && from != end) {
            // Checked before the second piece is stored: the room kept is for one.
            if (kChecked && at > limit) return nullptr;
            const unsigned char second = byte_of(*from++);
            std::memcpy(at, Context::second_of_pair.bytes[second].data(), kPieceRoom);
            at += Context::second_of_pair.sizes[second];
          }
        }
      }
      if (kChecked && at > limit) return nullptr;
    } while (from != end && Context::Stops::table[byte_of(*from)]);
    if (from == end) break;
    // The run up to the next byte that changes, copied as it is found where there is room for
    // all that is left: what is copied beyond it is written over, as each byte's piece is one
    // byte at least.
    const auto left = static_cast<std::size_t>(end - from);
    std::size_t run;
    if (!kChecked || left <= static_cast<std::size_t>(limit - at)) {
      run = Context::Stops::copy_until(scans, from, left, at);
    } else {
      run = Context::Stops::find(scans, from, left);
      if (run > static_cast<std::size_t>(limit - at)) return nullptr;
      put(at, {from, run});
    }
    at += run;
    from += run;
  }
  return at;
}
template <typename Context, bool kChecked>
char* encode(char* at, const char* limit, std::string_view bytes, const LeadBytes& lead_bytes,
             ScanForm scans) {
  return encode_in<Context, kChecked>(at, limit, bytes, lead_bytes, scans);
}

// The block under construction. Where it may pass the largest block (kChecked), every append is
// checked against the largest block, less the room kept for the last piece, and appends nothing
// when it would pass it; the last piece then ends the block without a check.
template <bool kChecked>
class Block {
 public:
  Block(BlockBuffer& out, std::string_view last, ScanForm scans)
      : start_(out.data()),
        at_(start_),
        limit_(start_ + kMaxBlockSize - last.size()),
        last_(last),
        scans_(scans) {}

  template <typename... Pieces>
  [[gnu::always_inline]] bool append(Pieces... pieces) {
    if constexpr (kChecked) {
      if ((std::string_view{pieces}.size() + ...) > static_cast<std::size_t>(limit_ - at_)) {
        return false;
      }
    }
    ((at_ = put(at_, pieces)), ...);
    return true;
  }

  // The bytes of `bytes` before the first of `Stops`, as they stand, copied as they are found
  // where the block has room for all of `bytes`; how many in `plain`.
  template <typename Stops>
  [[gnu::always_inline]] bool append_plain(std::string_view bytes, std::size_t& plain) {
    // As in a name of bytes that all change, the first may end it.
    if (bytes.empty() || Stops::table[byte_of(bytes[0])]) {
      plain = 0;
      return true;
    }
    if (!kChecked || bytes.size() <= static_cast<std::size_t>(limit_ - at_)) {
      plain = Stops::copy_until(scans_, bytes.data(), bytes.size(), at_);
      at_ += plain;
      return true;
    }
    plain = Stops::find(scans_, bytes.data(), bytes.size());
    return append(bytes.substr(0, plain));
  }

  // `bytes`, which lie in the block before its end: a short run in moves of a fixed width
  // whatever its length, as the buffer has room past the largest block that cannot be reached.
  [[gnu::always_inline]] bool append_from_block(std::string_view bytes) {
    static_assert(kBlockSlack >= 32);
    if (!kChecked && bytes.size() <= 64) {
      if (bytes.size() <= 32) {
        move_fixed<32>(at_, bytes.data());
      } else {
        move_fixed<64>(at_, bytes.data());
      }
      at_ += bytes.size();
      return true;
    }
    return append(bytes);
  }

  // `bytes`, from wherever they lie: fewer than 32 in two moves of a fixed width, which may
  // overlap, that read none of the bytes around them.
  [[gnu::always_inline]] bool append_short(std::string_view bytes) {
    if (kChecked || bytes.size() >= 32) return append(bytes);
    const char* const from = bytes.data();
    const std::size_t size = bytes.size();
    if (size >= 16) {
      move_two<16>(at_, from, size);
    } else if (size >= 8) {
      move_two<8>(at_, from, size);
    } else if (size >= 4) {
      move_two<4>(at_, from, size);
    } else {
      for (std::size_t i = 0; i < size; ++i) at_[i] = from[i];
    }
    at_ += size;
    return true;
  }

  // `bytes` as `Context` encodes them (encode, above).
  template <typename Context>
  [[gnu::always_inline]] bool append_encoded(std::string_view bytes,
                                             const LeadBytes& lead_bytes = kNoLeadBytes) {
    if (bytes.empty()) return true;
    char* const at = encode<Context, kChecked>(at_, limit_, bytes, lead_bytes, scans_);
    if (at == nullptr) return false;
    at_ = at;
    return true;
  }

  [[gnu::always_inline]] bool append_repeated(std::string_view piece, std::size_t count) {
    for (; count != 0; --count) {
      if (!append(piece)) return false;
    }
    return true;
  }

  const char* end() const { return at_; }
  // The block, ended with its last piece.
  [[gnu::always_inline]] std::string_view finish() {
    at_ = put(at_, last_);
    return {start_, static_cast<std::size_t>(at_ - start_)};
  }

 private:
  char* const start_;
  char* at_;
  char* const limit_;
  const std::string_view last_;
  const ScanForm scans_;
};

// A value that begins with // names another host; blanks in front are written %20, which no
// browser skips.
constexpr std::string_view kLocalPrefix = "/.";
// Browsers drop blanks at either end of a URL, but not this.
constexpr std::string_view kEscapedSpace = "%20";

// A full Windows path is written "/C:/...", which a browser reads as that file.
constexpr std::string_view kDrivePrefix = "/";

constexpr std::string_view kImage = "<IMG SRC=\"";
constexpr std::string_view kLink = "\"><BR><A HREF=\"";
constexpr std::string_view kLinkSource = "\" SRC=\"";
constexpr std::string_view kText = "\">";
constexpr std::string_view kEnd = "</A><P>";

// The attribute value of `core`, a Windows path without the blanks at either end (`at_start`:
// without any blanks in front), of which `head` stays as it is and `rest` follows: a full path
// from its drive on, a name on another machine as it is (its \\ are the // of the URL), and one
// separator at the start after the current folder's drive or share, `root`.
template <bool kChecked>
[[gnu::always_inline]] inline bool append_windows_path(Block<kChecked>& block,
                                                       std::string_view core, std::string_view head,
                                                       std::string_view rest, bool at_start,
                                                       std::string_view root,
                                                       const LeadBytes& lead_bytes) {
  if (at_start && begins_with_drive(core)) {
    return block.append(kDrivePrefix, core.substr(0, 2)) &&
           block.template append_encoded<WindowsPath>(core.substr(2), lead_bytes);
  }
  if (at_start && !core.empty() && is_separator(core[0]) && !begins_with_two_separators(core) &&
      !root.empty()) {
    const bool drive = root.size() == 2;
    if (drive ? !block.append(kDrivePrefix, root)
              : !block.template append_encoded<WindowsPath>(root)) {
      return false;
    }
  }
  return block.append(head) && block.template append_encoded<WindowsPath>(rest, lead_bytes);
}

template <bool kChecked>
[[gnu::always_inline]] inline std::string_view build_entry_block_in(
    BlockBuffer& out, std::string_view name, const PathRules& rules, const LeadBytes& lead_bytes,
    ScanForm scans, std::size_t lead, std::size_t end) {
  const std::string_view core{name.data() + lead, end - lead};
  Block<kChecked> block(out, kEnd, scans);
  block.append(kImage);
  const char* const value = block.end();
  if (lead != 0 && !block.append_repeated(kEscapedSpace, lead)) return {};
  // Up to the first byte that a path's attribute value changes, the name stays as it is in
  // both places; from there each place encodes it. (A URL's value is encoded whole; the link
  // text then is too, which gives the same bytes.)
  std::size_t plain = 0;
  if (lead == 0 && is_url(core)) {
    if (!block.template append_encoded<UrlValue>(core)) return {};
  } else if (rules.windows) {
    plain = AttributeStops::find(scans, core.data(), core.size());
    if (!append_windows_path(block, core, core.substr(0, plain), core.substr(plain), lead == 0,
                             rules.root, lead_bytes)) {
      return {};
    }
  } else {
    if (lead == 0 && core.starts_with("//")) block.append(kLocalPrefix);
    if (!block.template append_plain<AttributeStops>(core, plain) ||
        !block.template append_encoded<AttributeValue>(core.substr(plain))) {
      return {};
    }
  }
  const std::string_view rest = core.substr(plain);
  if (end != name.size() && !block.append_repeated(kEscapedSpace, name.size() - end)) return {};
  // The name stands three times as the same value: encoded once and copied. The link text
  // begins with the blanks and the plain head as they stand.
  const std::string_view url{value, static_cast<std::size_t>(block.end() - value)};
  if (!block.append(kLink) || !block.append_from_block(url) || !block.append(kLinkSource) ||
      !block.append_from_block(url) || !block.append(kText) ||
      !block.append_short(std::string_view{name.data(), lead + plain}) ||
      !block.template append_encoded<LinkText>(rest) ||
      (end != name.size() && !block.append(name.substr(end)))) {
    return {};
  }
  return block.finish();
}

// A fixed piece, and the bytes after it up to sixteen, so that it is stored in one move.
struct PaddedPiece {
  std::array<char, 16> bytes;
  std::size_t size;
};
constexpr PaddedPiece padded(std::string_view piece) {
  PaddedPiece padded{{}, piece.size()};
  for (std::size_t i = 0; i < piece.size(); ++i) padded.bytes[i] = piece[i];
  return padded;
}
template <const PaddedPiece& kPiece>
[[gnu::always_inline]] inline char* put_padded(char* at) {
  static_assert(kPiece.size <= 16);
  move_fixed<16>(at, kPiece.bytes.data());
  return at + kPiece.size;
}
constexpr PaddedPiece kPaddedImage = padded(kImage);
constexpr PaddedPiece kPaddedLink = padded(kLink);
constexpr PaddedPiece kPaddedLinkSource = padded(kLinkSource);
constexpr PaddedPiece kPaddedText = padded(kText);
constexpr PaddedPiece kPaddedEnd = padded(kEnd);

// The most bytes of a name that is written by moves of a fixed width, which the block has room
// for past it.
constexpr std::size_t kMostMoved = 64;
static_assert(kPaddedImage.size + 4 * kMostMoved + kFixedBytes + kMostMoved <= kMaxBlockSize);

// What build_plain_block writes as the link text: the name once more, or the text that a
// function writes at its place and returns the end of.
struct TextIsName {};

// The block of a name of `size` bytes that stands as it is in every place, the first time at
// its place after kImage (written already): each piece and each copy of the name in moves of a
// fixed width, whose bytes past their end the next one writes over. The copies are made from
// `name` where it is `kWidth` to `2 * kWidth` bytes long, read once, else from the first. Where
// the link text is not the name, `text` writes it.
template <std::size_t kWidth, typename Text = TextIsName>
[[gnu::noinline]] std::string_view build_plain_block(BlockBuffer& out, const char* name,
                                                     std::size_t size, Text text = {}) {
  const char* const value = out.data() + kImage.size();
  char* at = out.data() + kImage.size() + size;
  using Bytes = std::conditional_t<kWidth == 16, byte_scan::Sixteen, std::uint64_t>;
  Bytes first{};
  Bytes last{};
  if constexpr (kWidth <= 16) {
    std::memcpy(&first, name, kWidth);
    std::memcpy(&last, name + size - kWidth, kWidth);
  }
  const auto copy = [&](char* to) {
    if constexpr (kWidth <= 16) {
      std::memcpy(to, &first, kWidth);
      std::memcpy(to + size - kWidth, &last, kWidth);
    } else {
      move_fixed<kWidth>(to, value);
    }
  };
  at = put_padded<kPaddedLink>(at);
  copy(at);
  at = put_padded<kPaddedLinkSource>(at + size);
  copy(at);
  at = put_padded<kPaddedText>(at + size);
  if constexpr (std::is_same_v<Text, TextIsName>) {
    copy(at);
    at += size;
  } else {
    at = text(at);
  }
  at = put_padded<kPaddedEnd>(at);
  return {out.data(), static_cast<std::size_t>(at - out.data())};
}

// The block of a value of `size` bytes, up to kMostMoved, at its place after kImage, that
// stands as it is in every place; the link text is the value, or what `text` writes.
template <typename Text = TextIsName>
[[gnu::always_inline]] inline std::string_view build_block_of_value(BlockBuffer& out,
                                                                    const char* value,
                                                                    std::size_t size,
                                                                    Text text = {}) {
  if (size > 32) return build_plain_block<kMostMoved>(out, value, size, text);
  if (size >= 16) return build_plain_block<16>(out, value, size, text);
  if (size >= 8) return build_plain_block<8>(out, value, size, text);
  return build_plain_block<32>(out, value, size, text);
}

// Whether a name that is not empty may stay as it is in every place, as far as its ends and
// its form tell: no blank at either end, no separator at the start (which may begin another
// host, or a path from a root), not a URL, and a first byte that a path's value keeps.
inline bool may_stay_as_it_is(std::string_view name) {
  return name.front() != ' ' && name.back() != ' ' && name.front() != '/' &&
         !AttributeStops::table[byte_of(name.front())] && !is_url(name);
}

// The block of a name longer than kMostMoved that stays as it is in every place (as in
// build_entry_block), copied to the four places as it is scanned, or an empty view where one of
// its bytes changes; the block has room for all four where it holds the name at all.
[[gnu::noinline]] std::string_view build_long_plain_block(BlockBuffer& out, std::string_view name,
                                                          ScanForm scans) {
  const std::size_t size = name.size();
  char* const value = out.data() + kImage.size();
  char* const link = value + size + kLink.size();
  char* const link_source = link + size + kLinkSource.size();
  char* const text = link_source + size + kText.size();
  if (AttributeStops::copy_until_each<4>(scans, name.data(), size,
                                         {value, link, link_source, text}) != size) {
    return {};
  }
  put(out.data(), kImage);
  put(value + size, kLink);
  put(link + size, kLinkSource);
  put(link_source + size, kText);
  const char* const end = put(text + size, kEnd);
  return {out.data(), static_cast<std::size_t>(end - out.data())};
}

// Any name: the blanks at either end, the places that change its bytes, the largest block.
[[gnu::noinline]] std::string_view build_any_entry_block(BlockBuffer& out, std::string_view name,
                                                         const PathRules& rules,
                                                         const LeadBytes& lead_bytes,
                                                         ScanForm scans) {
  // A long name that stays as it is in every place (as a short one in build_entry_block), where
  // the block holds it.
  if (name.size() > kMostMoved && 4 * name.size() + kFixedBytes <= kMaxBlockSize &&
      may_stay_as_it_is(name)) {
    const std::string_view block = build_long_plain_block(out, name, scans);
    if (!block.empty()) return block;
  }
  // The blanks at either end, and the name between them.
  std::size_t lead = 0;
  std::size_t end = name.size();
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
    while (lead < end && name[lead] == ' ') ++lead;
    while (end > lead && name[end - 1] == ' ') --end;
  }
  // Most names are far too short for their block to reach the largest: their appends go
  // unchecked.
  if (may_pass_the_largest(name.size(), rules.root.size())) {
    return build_entry_block_in<true>(out, name, rules, lead_bytes, scans, lead, end);
  }
  return build_entry_block_in<false>(out, name, rules, lead_bytes, scans, lead, end);
}

// The blocks of a name of up to kMostMoved bytes that build_entry_block takes, whose first
// `plain` bytes stand at the value's place already and stay as they are in every place, and
// whose byte after them changes: where its value is no longer than kMostMoved, encoded once and
// copied by fixed moves. The value itself is the link text where every byte from there becomes
// the same piece in every place (as & does); else, where the paths are not Windows paths, the
// link text is the same head and the rest encoded as the link text. The others take the general
// builder.
[[gnu::always_inline]] inline char* encode_value(BlockBuffer& out, std::string_view name,
                                                 std::size_t plain, ScanForm scans) {
  return encode_in<AttributeValue, false>(out.data() + kImage.size() + plain,
                                          out.data() + kMaxBlockSize, name.substr(plain),
                                          kNoLeadBytes, scans);
}
static_assert(!may_pass_the_largest(kMostMoved, 0));

[[gnu::noinline]] std::string_view build_same_value_block(BlockBuffer& out, std::string_view name,
                                                          std::size_t plain, const PathRules& rules,
                                                          const LeadBytes& lead_bytes,
                                                          ScanForm scans) {
  if (DifferingStops::find(scans, name.data() + plain, name.size() - plain) ==
      name.size() - plain) {
    const char* const value = out.data() + kImage.size();
    const auto size = static_cast<std::size_t>(encode_value(out, name, plain, scans) - value);
    if (size <= kMostMoved) return build_block_of_value(out, value, size);
  }
  return build_any_entry_block(out, name, rules, lead_bytes, scans);
}

[[gnu::noinline]] std::string_view build_changed_entry_block(
    BlockBuffer& out, std::string_view name, std::size_t plain, const PathRules& rules,
    const LeadBytes& lead_bytes, ScanForm scans) {
  if (!rules.windows) {
    const char* const value = out.data() + kImage.size();
    const auto size = static_cast<std::size_t>(encode_value(out, name, plain, scans) - value);
    if (size <= kMostMoved) {
      return build_block_of_value(out, value, size, [=, &out](char* at) {
        if (plain <= 32) {
          move_fixed<32>(at, value);
        } else {
          move_fixed<64>(at, value);
        }
        return encode_in<LinkText, false>(at + plain, out.data() + kMaxBlockSize,
                                          name.substr(plain), kNoLeadBytes, scans);
      });
    }
  }
  return build_any_entry_block(out, name, rules, lead_bytes, scans);
}

}  // namespace

std::string_view root_of_folder(std::string_view folder) {
  // A long path's prefix says only that the path is taken as it stands.
  if (folder.starts_with("\\\\?\\") && begins_with_drive(folder.substr(4))) {
    return folder.substr(4, 2);
  }
  if (begins_with_drive(folder)) return folder.substr(0, 2);
  // \\server\share, then the end of the path or a separator.
  if (!folder.starts_with("\\\\")) return {};
  const std::size_t server_end = folder.find('\\', 2);
  if (server_end == std::string_view::npos || server_end == 2 ||
      folder.substr(2, server_end - 2) == "?" || folder.substr(2, server_end - 2) == "." ||
      server_end + 1 == folder.size() || folder[server_end + 1] == '\\') {
    return {};
  }
  return folder.substr(0, folder.find('\\', server_end + 1));
}

std::string_view build_entry_block(BlockBuffer& out, std::string_view name, const PathRules& rules,
                                   const LeadBytes& lead_bytes, ScanForm scans) {
  // Most names are short, and every byte of them stays as it is in every place: none of the
  // bytes that a path's attribute value changes, which the link text keeps too.
  if (name.size() - 1 < kMostMoved && may_stay_as_it_is(name)) {
    put_padded<kPaddedImage>(out.data());
    const std::size_t plain =
        AttributeStops::copy_until(scans, name.data(), name.size(), out.data() + kImage.size());
    if (plain == name.size()) return build_block_of_value(out, name.data(), name.size());
    if (!DifferingStops::table[byte_of(name[plain])]) {
      return build_same_value_block(out, name, plain, rules, lead_bytes, scans);
    }
    return build_changed_entry_block(out, name, plain, rules, lead_bytes, scans);
  }
  return build_any_entry_block(out, name, rules, lead_bytes, scans);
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

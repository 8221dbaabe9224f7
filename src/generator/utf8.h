// The well-formed sequences of UTF-8, read from a name's bytes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pixpage {

// The well-formed UTF-8 sequences (shortest form, no surrogate, at most U+10FFFF) by their first
// byte: how many bytes they take, the range of their second byte, and the bits of the third and
// fourth that make them continuation bytes (0x80 to 0xBF) where they belong to it. No sequence
// starts with a byte of length 0.
// (Eight bytes, so that a lead is found with a shift.)
struct alignas(8) Lead {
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
// in them for the processor to learn. Its code point is worked out only for a sequence.
inline Character character_at(const char* from, const char* end) {
  const unsigned first = static_cast<unsigned char>(from[0]);
  const Lead& lead = kLeads[first];
  const auto left = static_cast<std::size_t>(end - from);
  // The three bytes after the first, the second in the lowest byte; 0 past the end.
  std::uint32_t after = 0;
  if (left > 3) {
    std::uint32_t word;
    std::memcpy(&word, from, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
      after = word >> 8;
    } else {
      after = (word >> 16 & 0xFF) | (word & 0xFF00) | (word & 0xFF) << 16;
    }
  } else {
    for (std::size_t i = left; i-- > 1;) after = after << 8 | static_cast<unsigned char>(from[i]);
  }
  const unsigned second = after & 0xFF;
  const bool well_formed = (lead.length - 1u < left) & (second - lead.low <= lead.span) &
                           (((after >> 8 ^ 0x8080u) & lead.later) == 0);
  if (!well_formed) return {0, 0};
  const unsigned third = after >> 8 & 0xFF;
  const unsigned fourth = after >> 16;
  const std::uint32_t bits = (first & (0x7Fu >> lead.length)) << 18 | (second & 0x3Fu) << 12 |
                             (third & 0x3Fu) << 6 | (fourth & 0x3Fu);
  return {bits >> (6 * (4 - lead.length)), lead.length};
}

// Whether all of `bytes` are well-formed UTF-8.
inline bool is_utf8(std::string_view bytes) {
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  while (from != end) {
    if (static_cast<unsigned char>(*from) < 0x80) {
      ++from;
      continue;
    }
    const std::size_t length = character_at(from, end).length;
    if (length == 0) return false;
    from += length;
  }
  return true;
}

}  // namespace pixpage

// Finding the first byte of a small set in a run of bytes: sixteen bytes a step where the
// processor has the instructions for it, else one byte a step through a table.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixpage {

// What a set holds besides the bytes it names.
enum class AlsoIn {
  kNone,
  kHigh,            // every byte from 0x80 up
  kControlAndHigh,  // and the control bytes: those below 0x20 and 0x7F
};

// The bytes from `first` to `last`; where `last` is below `first`, on through 0xFF to 0x00 and
// up to `last`, which a step tests as one range all the same.
struct ByteRange {
  unsigned char first;
  unsigned char last;

  constexpr bool holds(std::size_t byte) const {
    return first <= last ? byte >= first && byte <= last : byte >= first || byte <= last;
  }
  // How many bytes after the first it holds.
  constexpr int width() const { return (last - first) & 0xFF; }
};

template <AlsoIn kAlso, ByteRange... Ranges>
struct ByteRanges {
  static constexpr std::array<bool, 256> table = [] {
    std::array<bool, 256> in{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
      in[byte] = (kAlso != AlsoIn::kNone && byte >= 0x80) ||
                 (kAlso == AlsoIn::kControlAndHigh && (byte < 0x20 || byte == 0x7F)) ||
                 (Ranges.holds(byte) || ...);
    }
    return in;
  }();

  // The offset of the first byte of the `size` bytes at `from` that is in the set, or `size`.
  // Reads nothing beyond them.
  static std::size_t find(const char* from, std::size_t size) {
#if defined(__SSE2__)
    return find_sixteen_a_step(from, size);
#else
    return find_one_a_step(from, size);
#endif
  }

  // find() for processors without the wide instructions. Compiled everywhere, so that the tests
  // hold it to the same answers on every build.
  static std::size_t find_one_a_step(const char* from, std::size_t size) {
    std::size_t at = 0;
    while (at < size && !table[static_cast<unsigned char>(from[at])]) ++at;
    return at;
  }

 private:
#if defined(__SSE2__)
  static std::size_t find_sixteen_a_step(const char* from, std::size_t size) {
    if (size >= 16) {
      if (const unsigned hits = matches(load(from))) return first(hits);
      std::size_t at = 16;
      // Further on, where a run is long, four steps share one test.
      for (; size - at >= 64; at += 64) {
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(in_set(load(from + at)), in_set(load(from + at + 16))),
                         _mm_or_si128(in_set(load(from + at + 32)), in_set(load(from + at + 48))));
        if (_mm_movemask_epi8(hits) != 0) break;
      }
      for (; size - at > 16; at += 16) {
        if (const unsigned hits = matches(load(from + at))) return at + first(hits);
      }
      // The last sixteen bytes, which may overlap the ones already looked at.
      at = size - 16;
      const unsigned hits = matches(load(from + at));
      return hits != 0 ? at + first(hits) : size;
    }
    if (size >= 8) {
      // The first eight bytes and the last eight, which may overlap, side by side.
      std::uint64_t head;
      std::uint64_t tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      const unsigned hits =
          matches(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)));
      if ((hits & 0xFF) != 0) return first(hits);
      return hits != 0 ? size - 8 + first(hits >> 8) : size;
    }
    // A shorter run in a padded copy, rather than byte by byte.
    std::array<char, 16> padded;
    padded.fill(kOutside);
    std::memcpy(padded.data(), from, size);
    const unsigned hits = matches(load(padded.data()));
    return hits != 0 ? first(hits) : size;
  }

  // A byte that is not in the set.
  static constexpr char kOutside = [] {
    std::size_t byte = 0;
    while (table[byte]) ++byte;
    return static_cast<char>(byte);
  }();

  static std::size_t first(unsigned hits) {
    return static_cast<std::size_t>(std::countr_zero(hits));
  }

  static __m128i load(const char* from) {
    __m128i chunk;
    std::memcpy(&chunk, from, sizeof chunk);
    return chunk;
  }

  // One bit for each of the sixteen bytes that is in the set.
  static unsigned matches(__m128i chunk) {
    return static_cast<unsigned>(_mm_movemask_epi8(in_set(chunk)));
  }

  // 0xFF for each byte that is in the set, else 0.
  static __m128i in_set(__m128i chunk) {
    __m128i hits = _mm_setzero_si128();
    // Signed, the bytes from 0x80 up are the ones below 0.
    if constexpr (kAlso == AlsoIn::kHigh) hits = _mm_cmplt_epi8(chunk, _mm_setzero_si128());
    if constexpr (kAlso == AlsoIn::kControlAndHigh) {
      // One more, 0x7F to 0x1F become the signed bytes below 0x21.
      hits = _mm_cmplt_epi8(_mm_add_epi8(chunk, _mm_set1_epi8(1)), _mm_set1_epi8(0x21));
    }
    ((hits = _mm_or_si128(hits, in_range<Ranges>(chunk))), ...);
    return hits;
  }

  template <ByteRange kRange>
  static __m128i in_range(__m128i chunk) {
    if constexpr (kRange.first == kRange.last) {
      return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(kRange.first)));
    } else {
      // Moved so that the first byte of the range becomes the lowest signed byte, the bytes in it
      // are the ones below the lowest plus its width: one addition and one comparison.
      static_assert(kRange.width() < 0xFF);
      const __m128i moved =
          _mm_add_epi8(chunk, _mm_set1_epi8(static_cast<char>(0x80 - kRange.first)));
      const int above_last = kRange.width() + 1 - 0x80;
      return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(above_last)));
    }
  }
#endif
};

template <AlsoIn kAlso, unsigned char... Bytes>
using ByteSet = ByteRanges<kAlso, ByteRange{Bytes, Bytes}...>;

}  // namespace pixpage

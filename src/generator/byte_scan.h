// Finding the first byte of a small set in a run of bytes: sixteen bytes a step where the
// processor has the instructions for it, thirty-two over a long run where it has the wider ones,
// else one byte a step through a table. Each set is written once, as its ranges; the table and
// the steps of every width are made from them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define PIXPAGE_SCAN_SIXTEEN 1
// The wider steps are built where the compiler can build one function for a processor that the
// rest of the program does not assume. (Not on Windows, whose compilers do not align the stack
// for what such a function may keep there.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>
#define PIXPAGE_SCAN_THIRTY_TWO 1
#endif
#endif

namespace pixpage {

// How the scans of a run step through their bytes, chosen once at the start of the run from what
// the processor has (scan_form_for), and handed to the reader and the page writer.
enum class ScanForm : unsigned char {
  kOneAStep,   // through the table: every processor
  kSixteen,    // SSE2, every x86-64 processor
  kThirtyTwo,  // AVX2, over runs longer than 80 bytes; shorter ones as kSixteen
};

// The forms this build has, the portable one first.
inline constexpr std::array kScanForms = {
    ScanForm::kOneAStep,
#if defined(PIXPAGE_SCAN_SIXTEEN)
    ScanForm::kSixteen,
#endif
#if defined(PIXPAGE_SCAN_THIRTY_TWO)
    ScanForm::kThirtyTwo,
#endif
};

// The form every processor this build runs on has.
inline constexpr ScanForm kBaselineScanForm = kScanForms[kScanForms.size() > 1 ? 1 : 0];

// The widest form of this build that `processor` has.
constexpr ScanForm scan_form_for(const platform::Processor& processor) {
  if (processor.wide_vectors && kScanForms.back() == ScanForm::kThirtyTwo) {
    return ScanForm::kThirtyTwo;
  }
  return kBaselineScanForm;
}

constexpr const char* scan_form_name(ScanForm form) {
  switch (form) {
    case ScanForm::kOneAStep:
      return "one-a-step";
    case ScanForm::kSixteen:
      return "sse2";
    case ScanForm::kThirtyTwo:
      return "avx2";
  }
  return "?";
}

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

namespace byte_scan {

// Sixteen or thirty-two bytes side by side, as the compiler's own vectors: the same operators
// build the steps of both widths, each in the instructions of the function it is built into.
using Sixteen = signed char __attribute__((vector_size(16)));
using ThirtyTwo = signed char __attribute__((vector_size(32)));

inline std::size_t first(std::uint64_t hits) {
  return static_cast<std::size_t>(std::countr_zero(hits));
}

}  // namespace byte_scan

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
  [[gnu::always_inline]] static inline std::size_t find(ScanForm form, const char* from,
                                                        std::size_t size) {
#if defined(PIXPAGE_SCAN_SIXTEEN)
    if (form != ScanForm::kOneAStep) return find_wide(form, from, size);
#endif
    (void)form;
    return find_one_a_step(from, size);
  }

 private:
  static std::size_t find_one_a_step(const char* from, std::size_t size) {
    std::size_t at = 0;
    while (at < size && !table[static_cast<unsigned char>(from[at])]) ++at;
    return at;
  }

  // 0xFF (-1) for each byte of `chunk` that is in the set, else 0.
  template <typename Lanes>
  [[gnu::always_inline]] static inline void in_set(const Lanes& chunk, Lanes& hits) {
    hits = chunk != chunk;
    // Signed, the bytes from 0x80 up are the ones below 0.
    if constexpr (kAlso == AlsoIn::kHigh) hits = chunk < 0;
    // One more, 0x7F to 0x1F become the signed bytes below 0x21.
    if constexpr (kAlso == AlsoIn::kControlAndHigh) hits = chunk + 1 < 0x21;
    (add_range<Ranges>(chunk, hits), ...);
  }

  // Adds the bytes of `chunk` in `kRange` to `hits`. (Vectors go by reference here: by value a
  // wide one would be passed as no function of the baseline can.)
  template <ByteRange kRange, typename Lanes>
  [[gnu::always_inline]] static inline void add_range(const Lanes& chunk, Lanes& hits) {
    if constexpr (kRange.first == kRange.last) {
      hits |= chunk == static_cast<signed char>(kRange.first);
    } else {
      // Moved so that the first byte of the range becomes the lowest signed byte, the bytes in it
      // are the ones below the lowest plus its width: one addition and one comparison.
      static_assert(kRange.width() < 0xFF);
      const auto moved = static_cast<signed char>(0x80 - kRange.first);
      const auto above_last = static_cast<signed char>(kRange.width() + 1 - 0x80);
      hits |= chunk + moved < above_last;
    }
  }

  template <typename Lanes>
  [[gnu::always_inline]] static inline void load(const char* from, Lanes& chunk) {
    std::memcpy(&chunk, from, sizeof chunk);
  }

  // In `any`, the bytes of the set among the four chunks at `from`, each one's bytes over the
  // others'. (Four of them, not an array, which would be kept on the stack, behind its guard.)
  template <typename Lanes>
  [[gnu::always_inline]] static inline void any_of_four(const char* from, Lanes& any) {
    Lanes first;
    Lanes second;
    Lanes third;
    Lanes fourth;
    load(from, first);
    load(from + sizeof(Lanes), second);
    load(from + 2 * sizeof(Lanes), third);
    load(from + 3 * sizeof(Lanes), fourth);
    in_set(first, any);
    Lanes more;
    in_set(second, more);
    any |= more;
    in_set(third, more);
    any |= more;
    in_set(fourth, more);
    any |= more;
  }

#if defined(PIXPAGE_SCAN_SIXTEEN)
  using Sixteen = byte_scan::Sixteen;

  // One bit for each of the sixteen bytes at `from` that is in the set.
  [[gnu::always_inline]] static inline unsigned matches(const Sixteen& chunk) {
    Sixteen hits;
    in_set(chunk, hits);
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hits)));
  }
  [[gnu::always_inline]] static inline unsigned matches(const char* from) {
    Sixteen chunk;
    load(from, chunk);
    return matches(chunk);
  }

  // A byte that is not in the set.
  static constexpr char kOutside = [] {
    std::size_t byte = 0;
    while (table[byte]) ++byte;
    return static_cast<char>(byte);
  }();

  // The first sixteen bytes here, where most runs end; the rest of a longer run below.
  [[gnu::always_inline]] static inline std::size_t find_wide(ScanForm form, const char* from,
                                                             std::size_t size) {
    if (size < 16) return find_short(from, size);
    if (const unsigned hits = matches(from)) return byte_scan::first(hits);
    return find_after_sixteen(form, from, size);
  }

  [[gnu::noinline]] static std::size_t find_after_sixteen(ScanForm form, const char* from,
                                                          std::size_t size) {
    using byte_scan::first;
    std::size_t at = 16;
#if defined(PIXPAGE_SCAN_THIRTY_TWO)
    if (form == ScanForm::kThirtyTwo && size - at >= 64) {
      return at + find_thirty_two(from + at, size - at);
    }
#endif
    (void)form;
    // Further on, where a run is long, four steps share one test.
    for (; size - at >= 64; at += 64) {
      Sixteen any;
      any_of_four(from + at, any);
      if (_mm_movemask_epi8(reinterpret_cast<__m128i>(any)) != 0) break;
    }
    for (; size - at > 16; at += 16) {
      if (const unsigned hits = matches(from + at)) return at + first(hits);
    }
    // The last sixteen bytes, which may overlap the ones already looked at.
    at = size - 16;
    const unsigned hits = matches(from + at);
    return hits != 0 ? at + first(hits) : size;
  }

  // Fewer than sixteen bytes: the first half and the last half, which may overlap, side by side,
  // each padded to eight bytes with a byte outside the set.
  [[gnu::always_inline]] static inline std::size_t find_short(const char* from, std::size_t size) {
    using byte_scan::first;
    constexpr std::uint64_t kPadding = 0x0101010101010101u * static_cast<unsigned char>(kOutside);
    std::uint64_t head;
    std::uint64_t tail;
    std::size_t half;
    if (size >= 8) {
      half = 8;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
    } else if (size >= 4) {
      half = 4;
      std::uint32_t head_word;
      std::uint32_t tail_word;
      std::memcpy(&head_word, from, 4);
      std::memcpy(&tail_word, from + size - 4, 4);
      head = (kPadding << 32) | head_word;
      tail = (kPadding << 32) | tail_word;
    } else {
      return find_one_a_step(from, size);
    }
    const auto both = reinterpret_cast<Sixteen>(
        _mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)));
    const unsigned hits = matches(both);
    if ((hits & 0xFF) != 0) return first(hits);
    return hits != 0 ? size - half + first(hits >> 8) : size;
  }
#endif

#if defined(PIXPAGE_SCAN_THIRTY_TWO)
  using ThirtyTwo = byte_scan::ThirtyTwo;

  [[gnu::target("avx2")]] static unsigned matches_thirty_two(const char* from) {
    ThirtyTwo chunk;
    ThirtyTwo hits;
    load(from, chunk);
    in_set(chunk, hits);
    return static_cast<unsigned>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(hits)));
  }

  // find() over at least 64 bytes, 128 a test.
  [[gnu::target("avx2"), gnu::noinline]] static std::size_t find_thirty_two(const char* from,
                                                                            std::size_t size) {
    using byte_scan::first;
    std::size_t at = 0;
    for (; size - at >= 128; at += 128) {
      ThirtyTwo any;
      any_of_four(from + at, any);
      if (_mm256_movemask_epi8(reinterpret_cast<__m256i>(any)) != 0) break;
    }
    for (; size - at > 32; at += 32) {
      if (const unsigned hits = matches_thirty_two(from + at)) return at + first(hits);
    }
    at = size - 32;
    const unsigned hits = matches_thirty_two(from + at);
    return hits != 0 ? at + first(hits) : size;
  }
#endif
};

template <AlsoIn kAlso, unsigned char... Bytes>
using ByteSet = ByteRanges<kAlso, ByteRange{Bytes, Bytes}...>;

}  // namespace pixpage

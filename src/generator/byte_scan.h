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
  kThirtyTwo,  // AVX2, for what a run holds past its first 64 bytes; those as kSixteen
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
// Their bytes unsigned, whose sums wrap as a byte does.
template <typename Lanes>
struct UnsignedOf;
template <>
struct UnsignedOf<Sixteen> {
  using type = unsigned char __attribute__((vector_size(16)));
};
template <>
struct UnsignedOf<ThirtyTwo> {
  using type = unsigned char __attribute__((vector_size(32)));
};

// The places that a scan copies the bytes it passes to; none where it only finds them.
template <std::size_t kCount>
struct Places {
  std::array<char*, kCount> at;

  Places operator+(std::size_t offset) const {
    Places moved = *this;
    for (char*& place : moved.at) place += offset;
    return moved;
  }
  void put(const void* bytes, std::size_t size) const {
    for (char* place : at) std::memcpy(place, bytes, size);
  }
};
// The usual ones, as plain as a pointer.
template <>
struct Places<0> {
  Places operator+(std::size_t) const { return *this; }
  void put(const void*, std::size_t) const {}
};
template <>
struct Places<1> {
  char* at;

  Places operator+(std::size_t offset) const { return {at + offset}; }
  void put(const void* bytes, std::size_t size) const { std::memcpy(at, bytes, size); }
};

inline std::size_t first(std::uint64_t hits) {
  return static_cast<std::size_t>(std::countr_zero(hits));
}

}  // namespace byte_scan

// A set of bytes by the two halves of each byte, for a step that looks up sixteen entries at
// once: each distinct row of the set's table (the sixteen bytes of one high half) that holds a
// byte of the set has a bit, set in `high` for the high halves of that row and in `low` for the
// low halves it holds; a byte is in the set where the two meet. Made for a set of at most eight
// such rows (`exact`); each entry twice, once for each half of a step of thirty-two bytes.
struct ByteHalves {
  std::array<unsigned char, 32> high;
  std::array<unsigned char, 32> low;
  bool exact;

  constexpr bool holds(std::size_t byte) const { return (high[byte >> 4] & low[byte & 0xF]) != 0; }
};
constexpr ByteHalves byte_halves(const std::array<bool, 256>& table) {
  std::array<unsigned, 16> rows{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    if (table[byte]) rows[byte >> 4] |= 1u << (byte & 0xF);
  }
  ByteHalves halves{{}, {}, true};
  std::array<unsigned, 8> kinds{};
  std::size_t count = 0;
  for (std::size_t high = 0; high < 16; ++high) {
    if (rows[high] == 0) continue;
    std::size_t kind = 0;
    while (kind < count && kinds[kind] != rows[high]) ++kind;
    if (kind == count) {
      if (count == kinds.size()) return ByteHalves{{}, {}, false};
      kinds[count++] = rows[high];
    }
    halves.high[high] = halves.high[high + 16] = static_cast<unsigned char>(1u << kind);
    for (std::size_t low = 0; low < 16; ++low) {
      if (rows[high] >> low & 1) {
        halves.low[low] |= static_cast<unsigned char>(1u << kind);
        halves.low[low + 16] = halves.low[low];
      }
    }
  }
  for (std::size_t byte = 0; byte < 256; ++byte) {
    if (halves.holds(byte) != table[byte]) return ByteHalves{{}, {}, false};
  }
  return halves;
}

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

  // The set by the two halves of its bytes (byte_halves).
  static constexpr ByteHalves halves = byte_halves(table);

  // Whether the look-up of the halves takes fewer steps than the ranges' tests: six against
  // two for each byte tested alone, three for each range, one for the bytes from 0x80 up.
  static constexpr bool kByHalves =
      halves.exact &&
      6 < ((Ranges.first == Ranges.last ? 2 : 3) + ... + 0) + (kAlso == AlsoIn::kNone   ? 0
                                                               : kAlso == AlsoIn::kHigh ? 1
                                                                                        : 2);

  // The offset of the first byte of the `size` bytes at `from` that is in the set, or `size`.
  // Reads nothing beyond them.
  [[gnu::always_inline]] static inline std::size_t find(ScanForm form, const char* from,
                                                        std::size_t size) {
    return scan<0>(form, from, size, {});
  }

  // find(), and the bytes before the one found copied to `to` on the way; up to all `size` of
  // them may be written there (those after it as they are at `from`), none beyond.
  [[gnu::always_inline]] static inline std::size_t copy_until(ScanForm form, const char* from,
                                                              std::size_t size, char* to) {
    return scan<1>(form, from, size, {to});
  }

  // copy_until(), to each of the places `to`, which lie `size` bytes apart at least.
  template <std::size_t kPlaces>
  [[gnu::always_inline]] static inline std::size_t copy_until_each(
      ScanForm form, const char* from, std::size_t size, const std::array<char*, kPlaces>& to) {
    return scan<kPlaces>(form, from, size, {to});
  }

 private:
  template <std::size_t kCopies>
  [[gnu::always_inline]] static inline std::size_t scan(ScanForm form, const char* from,
                                                        std::size_t size,
                                                        byte_scan::Places<kCopies> to) {
#if defined(PIXPAGE_SCAN_SIXTEEN)
    if (form != ScanForm::kOneAStep) return scan_wide<kCopies>(form, from, size, to);
#endif
    (void)form;
    return scan_one_a_step<kCopies>(from, size, to);
  }

  template <std::size_t kCopies>
  static std::size_t scan_one_a_step(const char* from, std::size_t size,
                                     byte_scan::Places<kCopies> to) {
    std::size_t at = 0;
    for (; at < size && !table[static_cast<unsigned char>(from[at])]; ++at) {
      (to + at).put(from + at, 1);
    }
    return at;
  }

  // 0xFF (-1) for each byte of `chunk` that is in the set, else 0.
  template <typename Lanes>
  [[gnu::always_inline]] static inline void in_set(const Lanes& chunk, Lanes& hits) {
    hits = chunk != chunk;
    // Signed, the bytes from 0x80 up are the ones below 0.
    if constexpr (kAlso == AlsoIn::kHigh) hits = chunk < 0;
    // One more, 0x7F to 0x1F become the signed bytes below 0x21.
    if constexpr (kAlso == AlsoIn::kControlAndHigh) {
      Lanes moved;
      move(chunk, 1, moved);
      hits = moved < 0x21;
    }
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
      Lanes moved;
      move(chunk, static_cast<unsigned char>(0x80 - kRange.first), moved);
      hits |= moved < static_cast<signed char>(kRange.width() + 1 - 0x80);
    }
  }

  // In `moved`, each byte of `chunk` with `amount` added, on through 0xFF to 0x00 as unsigned
  // bytes go (as signed ones, the sum may not pass 0x7F).
  template <typename Lanes>
  [[gnu::always_inline]] static inline void move(const Lanes& chunk, unsigned char amount,
                                                 Lanes& moved) {
    using Unsigned = typename byte_scan::UnsignedOf<Lanes>::type;
    moved = reinterpret_cast<Lanes>(reinterpret_cast<const Unsigned&>(chunk) + amount);
  }

  // The chunk at `from`, and where the scan copies, the same at `to`.
  template <std::size_t kCopies, typename Lanes>
  [[gnu::always_inline]] static inline void load(const char* from, byte_scan::Places<kCopies> to,
                                                 Lanes& chunk) {
    std::memcpy(&chunk, from, sizeof chunk);
    to.put(&chunk, sizeof chunk);
  }

  // In `any`, the bytes of the set among the four chunks at `from`, each one's bytes over the
  // others'. (Four of them, not an array, which would be kept on the stack, behind its guard.)
  template <std::size_t kCopies, typename Lanes>
  [[gnu::always_inline]] static inline void any_of_four(const char* from,
                                                        byte_scan::Places<kCopies> to, Lanes& any) {
    constexpr std::size_t kWidth = sizeof(Lanes);
    Lanes chunk;
    Lanes more;
    load<kCopies>(from, to, chunk);
    in_set(chunk, any);
    for (std::size_t i = 1; i < 4; ++i) {
      load<kCopies>(from + i * kWidth, to + i * kWidth, chunk);
      in_set(chunk, more);
      any |= more;
    }
  }

#if defined(PIXPAGE_SCAN_SIXTEEN)
  using Sixteen = byte_scan::Sixteen;

  // One bit for each of the sixteen bytes of `chunk` that is in the set.
  [[gnu::always_inline]] static inline unsigned matches(const Sixteen& chunk) {
    Sixteen hits;
    in_set(chunk, hits);
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hits)));
  }
  template <std::size_t kCopies>
  [[gnu::always_inline]] static inline unsigned matches(const char* from,
                                                        byte_scan::Places<kCopies> to) {
    Sixteen chunk;
    load<kCopies>(from, to, chunk);
    return matches(chunk);
  }

  // A byte that is not in the set.
  static constexpr char kOutside = [] {
    std::size_t byte = 0;
    while (table[byte]) ++byte;
    return static_cast<char>(byte);
  }();

  // The first sixteen bytes here, where most runs end; the rest of a longer run below.
  template <std::size_t kCopies>
  [[gnu::always_inline]] static inline std::size_t scan_wide(ScanForm form, const char* from,
                                                             std::size_t size,
                                                             byte_scan::Places<kCopies> to) {
    if (size < 16) return scan_short<kCopies>(from, size, to);
    if (const unsigned hits = matches<kCopies>(from, to)) return byte_scan::first(hits);
    return scan_after_sixteen<kCopies>(form, from, size, to);
  }

  template <std::size_t kCopies>
  [[gnu::noinline]] static std::size_t scan_after_sixteen(ScanForm form, const char* from,
                                                          std::size_t size,
                                                          byte_scan::Places<kCopies> to) {
    using byte_scan::first;
    std::size_t at = 16;
    // Most names end within a few steps more, one at a time.
    for (const std::size_t steps_end = 64; at < steps_end && size - at > 16; at += 16) {
      if (const unsigned hits = matches<kCopies>(from + at, to + at)) {
        return at + first(hits);
      }
    }
#if defined(PIXPAGE_SCAN_THIRTY_TWO)
    if (form == ScanForm::kThirtyTwo && size - at >= 64) {
      return at + scan_thirty_two<kCopies>(from + at, size - at, to + at);
    }
#endif
    (void)form;
    // Further on, where a run is long, four steps share one test.
    for (; size - at >= 64; at += 64) {
      Sixteen any;
      any_of_four<kCopies>(from + at, to + at, any);
      if (_mm_movemask_epi8(reinterpret_cast<__m128i>(any)) != 0) break;
    }
    for (; size - at > 16; at += 16) {
      if (const unsigned hits = matches<kCopies>(from + at, to + at)) {
        return at + first(hits);
      }
    }
    // The last sixteen bytes, which may overlap the ones already looked at.
    at = size - 16;
    const unsigned hits = matches<kCopies>(from + at, to + at);
    return hits != 0 ? at + first(hits) : size;
  }

  // Fewer than sixteen bytes: the first half and the last half, which may overlap, side by side,
  // each padded to eight bytes with a byte outside the set.
  template <std::size_t kCopies>
  [[gnu::always_inline]] static inline std::size_t scan_short(const char* from, std::size_t size,
                                                              byte_scan::Places<kCopies> to) {
    using byte_scan::first;
    constexpr std::uint64_t kPadding = 0x0101010101010101u * static_cast<unsigned char>(kOutside);
    std::uint64_t head;
    std::uint64_t tail;
    std::size_t half;
    if (size >= 8) {
      half = 8;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      to.put(&head, 8);
      (to + (size - 8)).put(&tail, 8);
    } else if (size >= 4) {
      half = 4;
      std::uint32_t head_word;
      std::uint32_t tail_word;
      std::memcpy(&head_word, from, 4);
      std::memcpy(&tail_word, from + size - 4, 4);
      to.put(&head_word, 4);
      (to + (size - 4)).put(&tail_word, 4);
      head = (kPadding << 32) | head_word;
      tail = (kPadding << 32) | tail_word;
    } else {
      return scan_one_a_step<kCopies>(from, size, to);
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

  // Not 0 in each byte of `chunk` that is in the set: its two halves looked up where that is
  // quicker (kByHalves), else its ranges tested.
  [[gnu::target("avx2"), gnu::always_inline]] static inline void in_set_thirty_two(
      const ThirtyTwo& chunk, ThirtyTwo& hits) {
    if constexpr (kByHalves) {
      __m256i high;
      __m256i low;
      std::memcpy(&high, halves.high.data(), sizeof high);
      std::memcpy(&low, halves.low.data(), sizeof low);
      const auto bytes = reinterpret_cast<__m256i>(chunk);
      const __m256i half = _mm256_set1_epi8(0x0F);
      high = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), half));
      low = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, half));
      hits = reinterpret_cast<ThirtyTwo>(_mm256_and_si256(high, low));
    } else {
      in_set(chunk, hits);
    }
  }

  // One bit for each byte of `hits` (as in_set_thirty_two leaves them) that is in the set.
  [[gnu::target("avx2"), gnu::always_inline]] static inline unsigned bits_of(
      const ThirtyTwo& hits) {
    if constexpr (kByHalves) {
      return ~static_cast<unsigned>(_mm256_movemask_epi8(
          _mm256_cmpeq_epi8(reinterpret_cast<__m256i>(hits), _mm256_setzero_si256())));
    } else {
      return static_cast<unsigned>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(hits)));
    }
  }

  template <std::size_t kCopies>
  [[gnu::target("avx2"), gnu::always_inline]] static inline unsigned matches_thirty_two(
      const char* from, byte_scan::Places<kCopies> to) {
    ThirtyTwo chunk;
    ThirtyTwo hits;
    load<kCopies>(from, to, chunk);
    in_set_thirty_two(chunk, hits);
    return bits_of(hits);
  }

  // scan() over at least 64 bytes, 128 a test.
  template <std::size_t kCopies>
  [[gnu::target("avx2"), gnu::noinline]] static std::size_t scan_thirty_two(
      const char* from, std::size_t size, byte_scan::Places<kCopies> to) {
    using byte_scan::first;
    std::size_t at = 0;
    for (; size - at >= 128; at += 128) {
      ThirtyTwo chunk;
      ThirtyTwo any;
      ThirtyTwo more;
      load<kCopies>(from + at, to + at, chunk);
      in_set_thirty_two(chunk, any);
      for (std::size_t i = 32; i < 128; i += 32) {
        load<kCopies>(from + at + i, to + at + i, chunk);
        in_set_thirty_two(chunk, more);
        any |= more;
      }
      const auto bits = reinterpret_cast<__m256i>(any);
      if (!_mm256_testz_si256(bits, bits)) break;
    }
    for (; size - at > 32; at += 32) {
      if (const unsigned hits = matches_thirty_two<kCopies>(from + at, to + at)) {
        return at + first(hits);
      }
    }
    at = size - 32;
    const unsigned hits = matches_thirty_two<kCopies>(from + at, to + at);
    return hits != 0 ? at + first(hits) : size;
  }
#endif
};

template <AlsoIn kAlso, unsigned char... Bytes>
using ByteSet = ByteRanges<kAlso, ByteRange{Bytes, Bytes}...>;

}  // namespace pixpage

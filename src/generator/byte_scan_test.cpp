#include "generator/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scan_forms.h"

namespace pixpage {
namespace {

using Commas = ByteSet<AlsoIn::kNone, ',', '\0'>;
using CommasAndHigh = ByteSet<AlsoIn::kHigh, ','>;
using CommasControlAndHigh = ByteSet<AlsoIn::kControlAndHigh, ','>;
using PlusToMinus = ByteRanges<AlsoIn::kNone, ByteRange{'+', '-'}>;  // + , -
// Across the signed edge, and the comma that every set here holds.
using TildeTo81 = ByteRanges<AlsoIn::kNone, ByteRange{',', ','}, ByteRange{'~', 0x81}>;
// Ranges enough that the widest steps look up the halves of each byte instead; a range in each of
// the rows 2, 3 and 7, and two that run on through 0xFF to 0x1F.
using ManyRanges = ByteRanges<AlsoIn::kNone, ByteRange{',', ','}, ByteRange{'"', '&'},
                              ByteRange{':', '?'}, ByteRange{'|', 0x1F}>;
static_assert(ManyRanges::kByHalves);
// The halves tell apart no more than eight kinds of row.
static_assert(
    !ByteSet<AlsoIn::kNone, 0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89>::halves.exact);

// The first byte of `Set` in the first `size` bytes of `run`, found in `form`; and found again
// by copy_until and copy_until_each, which must give the same answer and the bytes before it at
// each place they copy to, and write nothing past `size` bytes there.
template <typename Set>
std::size_t find_in(ScanForm form, const std::string& run, std::size_t size) {
  const std::size_t found = Set::find(form, run.data(), size);
  std::string copy(size + 1, '\x5A');
  EXPECT_EQ(Set::copy_until(form, run.data(), size, copy.data()), found);
  EXPECT_EQ(copy.substr(0, found), run.substr(0, found));
  EXPECT_EQ(copy.back(), '\x5A') << "written past the run";
  // And to three places, each with one byte to spare before the next.
  std::string places(3 * (size + 1), '\x5A');
  const std::array<char*, 3> to = {places.data(), places.data() + size + 1,
                                   places.data() + 2 * (size + 1)};
  EXPECT_EQ(Set::copy_until_each(form, run.data(), size, to), found);
  for (std::size_t i = 0; i < to.size(); ++i) {
    EXPECT_EQ(places.substr(i * (size + 1), found), run.substr(0, found)) << "place " << i;
    EXPECT_EQ(places[i * (size + 1) + size], '\x5A') << "written past the run, place " << i;
  }
  return found;
}

// In every form of this build, each byte of a set is found at every offset of runs shorter and
// longer than one wide step and than four (which share one test), the bytes around the edges of
// a set are passed over, and nothing past the run is looked at.
TEST(ByteScan, FindsTheFirstByteOfTheSetAtEveryOffset) {
  struct Case {
    char byte;
    bool in_commas, in_high, in_control_and_high, in_range, in_signed_edge, in_many;
  };
  const Case cases[] = {
      {',', true, true, true, true, true, true},
      {'\0', true, false, true, false, false, true},
      {'\x1F', false, false, true, false, false, true},
      {' ', false, false, false, false, false, false},
      {'!', false, false, false, false, false, false},
      {'"', false, false, false, false, false, true},
      {'&', false, false, false, false, false, true},
      {'\'', false, false, false, false, false, false},
      {'9', false, false, false, false, false, false},
      {':', false, false, false, false, false, true},
      {'?', false, false, false, false, false, true},
      {'@', false, false, false, false, false, false},
      {'{', false, false, false, false, false, false},
      {'|', false, false, false, false, false, true},
      {'}', false, false, false, false, false, true},
      {'~', false, false, false, false, true, true},
      {'\x7F', false, false, true, false, true, true},
      {'\x80', false, true, true, false, true, true},
      {'\x81', false, true, true, false, true, true},
      {'\x82', false, true, true, false, false, true},
      {'\xFF', false, true, true, false, false, true},
      {'+', false, false, false, true, false, false},
      {'-', false, false, false, true, false, false},
      {'*', false, false, false, false, false, false},
      {'.', false, false, false, false, false, false},
  };
  for (const ScanForm form : testing::scan_forms_here()) {
    for (const Case& c : cases) {
      for (std::size_t size :
           {0u,  1u,  3u,  4u,  5u,  7u,  8u,  9u,   15u,  16u,  17u,  31u,  32u,  33u, 40u,
            63u, 64u, 65u, 79u, 80u, 81u, 96u, 127u, 128u, 143u, 144u, 150u, 200u, 300u}) {
        for (std::size_t at = 0; at <= size; ++at) {
          SCOPED_TRACE(::testing::Message() << scan_form_name(form) << " " << int(c.byte) << " at "
                                            << at << " of " << size);
          std::string run(size, 'a');
          if (at < size) run[at] = c.byte;
          if (at + 1 < size) run[at + 1] = ',';  // a later match does not count
          run.push_back(',');                    // past the end
          const std::size_t later = at + 1 < size ? at + 1 : size;
          const auto expected = [&](bool in) { return at < size && in ? at : later; };
          EXPECT_EQ(find_in<Commas>(form, run, size), expected(c.in_commas));
          EXPECT_EQ(find_in<CommasAndHigh>(form, run, size), expected(c.in_high));
          EXPECT_EQ(find_in<CommasControlAndHigh>(form, run, size),
                    expected(c.in_control_and_high));
          EXPECT_EQ(find_in<PlusToMinus>(form, run, size), expected(c.in_range));
          EXPECT_EQ(find_in<TildeTo81>(form, run, size), expected(c.in_signed_edge));
          EXPECT_EQ(find_in<ManyRanges>(form, run, size), expected(c.in_many));
        }
      }
    }
  }
}

// A range that runs on through 0xFF to 0x00 is one range, in the wide steps as in the table.
TEST(ByteScan, ARangeMayWrapPastTheLastByte) {
  using TildeTo01 = ByteRanges<AlsoIn::kNone, ByteRange{'~', 0x01}>;
  struct Case {
    char byte;
    bool in;
  };
  const Case cases[] = {
      {'}', false}, {'~', true},    {'\x7F', true},  {'\x80', true}, {'\xFF', true},
      {'\0', true}, {'\x01', true}, {'\x02', false}, {'a', false},
  };
  for (const ScanForm form : testing::scan_forms_here()) {
    for (const Case& c : cases) {
      EXPECT_EQ(TildeTo01::table[static_cast<unsigned char>(c.byte)], c.in) << int(c.byte);
      for (std::size_t size : {1u, 4u, 8u, 15u, 16u, 17u, 64u, 80u, 150u, 200u}) {
        for (std::size_t at = 0; at < size; ++at) {
          SCOPED_TRACE(::testing::Message() << scan_form_name(form) << " " << int(c.byte) << " at "
                                            << at << " of " << size);
          std::string run(size, 'a');
          run[at] = c.byte;
          EXPECT_EQ(find_in<TildeTo01>(form, run, size), c.in ? at : size);
        }
      }
    }
  }
}

// A run's scans take the widest form of this build that the processor has: on x86-64 the
// sixteen-byte steps, which every such processor has, and on Linux the thirty-two-byte ones
// where it has those.
TEST(ByteScan, FormFollowsTheProcessor) {
  EXPECT_EQ(scan_form_for(platform::Processor{false}), kBaselineScanForm);
  EXPECT_EQ(scan_form_for(platform::Processor{true}), kScanForms.back());
#if defined(__x86_64__)
  EXPECT_EQ(kBaselineScanForm, ScanForm::kSixteen);
#if defined(__linux__)
  EXPECT_EQ(kScanForms.back(), ScanForm::kThirtyTwo);
#endif
#else
  EXPECT_EQ(kBaselineScanForm, ScanForm::kOneAStep);
#endif
}

}  // namespace
}  // namespace pixpage

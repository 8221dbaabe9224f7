#include "generator/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace pixpage {
namespace {

using Commas = ByteSet<AlsoIn::kNone, ',', '\0'>;
using CommasAndHigh = ByteSet<AlsoIn::kHigh, ','>;
using CommasControlAndHigh = ByteSet<AlsoIn::kControlAndHigh, ','>;
using PlusToMinus = ByteRanges<AlsoIn::kNone, ByteRange{'+', '-'}>;  // + , -
// Across the signed edge, and the comma that every set here holds.
using TildeTo81 = ByteRanges<AlsoIn::kNone, ByteRange{',', ','}, ByteRange{'~', 0x81}>;

// The scan as this build has it, and the one a processor without the wide instructions has.
enum class Form { kAsBuilt, kOneAStep };

template <typename Set>
std::size_t find_in(Form form, const std::string& run, std::size_t size) {
  return form == Form::kAsBuilt ? Set::find(run.data(), size)
                                : Set::find_one_a_step(run.data(), size);
}

// In both forms, each byte of a set is found at every offset of runs shorter and longer than one
// wide step and than four (which share one test), the bytes around the edges of a set are passed
// over, and nothing past the run is looked at.
TEST(ByteScan, FindsTheFirstByteOfTheSetAtEveryOffset) {
  struct Case {
    char byte;
    bool in_commas, in_high, in_control_and_high, in_range, in_signed_edge;
  };
  const Case cases[] = {
      {',', true, true, true, true, true},        {'\0', true, false, true, false, false},
      {'\x1F', false, false, true, false, false}, {' ', false, false, false, false, false},
      {'}', false, false, false, false, false},   {'~', false, false, false, false, true},
      {'\x7F', false, false, true, false, true},  {'\x80', false, true, true, false, true},
      {'\x81', false, true, true, false, true},   {'\x82', false, true, true, false, false},
      {'\xFF', false, true, true, false, false},  {'+', false, false, false, true, false},
      {'-', false, false, false, true, false},    {'*', false, false, false, false, false},
      {'.', false, false, false, false, false},
  };
  for (const Form form : {Form::kAsBuilt, Form::kOneAStep}) {
    for (const Case& c : cases) {
      for (std::size_t size :
           {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 40u, 79u, 80u, 81u, 96u, 150u}) {
        for (std::size_t at = 0; at <= size; ++at) {
          SCOPED_TRACE(::testing::Message()
                       << (form == Form::kAsBuilt ? "as built " : "one a step ") << int(c.byte)
                       << " at " << at << " of " << size);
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
  for (const Case& c : cases) {
    EXPECT_EQ(TildeTo01::table[static_cast<unsigned char>(c.byte)], c.in) << int(c.byte);
    for (std::size_t size : {1u, 8u, 15u, 16u, 17u, 64u, 80u, 150u}) {
      for (std::size_t at = 0; at < size; ++at) {
        SCOPED_TRACE(::testing::Message() << int(c.byte) << " at " << at << " of " << size);
        std::string run(size, 'a');
        run[at] = c.byte;
        EXPECT_EQ(TildeTo01::find(run.data(), size), c.in ? at : size);
      }
    }
  }
}

}  // namespace
}  // namespace pixpage

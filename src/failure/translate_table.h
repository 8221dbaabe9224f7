// The shape of a platform's translation table, which translate_posix.cpp and translate_win32.cpp
// fill in: one row per set of system codes, with the error number that each file call gives
// for them, in the order of FileCall, and what a failed open of the page does next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "failure/translate.h"

namespace pixpage::translation {

inline constexpr std::size_t kFileCalls = static_cast<std::size_t>(FileCall::kClose) + 1;

// What the page writer does next when opening or creating the page failed with a code.
enum class PageOpen {
  kFails,
  kCreates,     // the page is missing: it is created
  kOpensAgain,  // the creation found a page made meanwhile by another run: it is opened
  kFallsBack,   // access refused: the open is tried with less access
};

struct Row {
  std::initializer_list<int> codes;  // none in the last row, which stands for every other code
  std::array<std::uint16_t, kFileCalls> numbers;
  PageOpen page_open = PageOpen::kFails;
};

// The platform's table; its last row names no code.
std::span<const Row> table();

}  // namespace pixpage::translation

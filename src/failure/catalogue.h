// The one table of texts that a failure report or the return prompt can show: the texts of the
// errors (failure/errors.h) and the pieces of the report and the prompt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "failure/errors.h"

namespace pixpage::catalogue {

// An error's text stands under this key plus its number.
inline constexpr std::uint16_t kErrorTextBase = 0x1000;
inline constexpr std::uint16_t kUnprintableError = 0x10FF;
inline constexpr std::uint16_t kHitAnyKey = 0x8007;
inline constexpr std::uint16_t kIn = 0x8008;
inline constexpr std::uint16_t kModule = 0x800B;
inline constexpr std::uint16_t kAtAddress = 0x800C;

// The text of the first entry with this key, searched from the top.
std::optional<std::string_view> lookup(std::uint16_t key);

// The text a report shows for an error number: its own, or "Unprintable error" for a number
// that has none.
std::string_view failure_text(error::Number number);

}  // namespace pixpage::catalogue

// The one table of texts that a failure report or the return prompt can show.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pixpage::catalogue {

inline constexpr std::uint16_t kErrorTextBase = 0x1000;
inline constexpr std::uint16_t kUnprintableError = 0x10FF;
inline constexpr std::uint16_t kHitAnyKey = 0x8007;
inline constexpr std::uint16_t kIn = 0x8008;
inline constexpr std::uint16_t kModule = 0x800B;
inline constexpr std::uint16_t kAtAddress = 0x800C;
inline constexpr std::uint16_t kFloatingPointNotLoaded = 0x9A02;
inline constexpr std::uint16_t kRunTimeErrorPrefix = 0x9AFF;

// The text of the first entry with this key, searched from the top.
std::optional<std::string_view> lookup(std::uint16_t key);

// The text a report shows for a failure code: an error number's own text, a start-up
// failure's text, or "Unprintable error" when the catalogue has none.
std::string_view failure_text(std::uint16_t code);

}  // namespace pixpage::catalogue

/*
 * Builds one constant table, the error rows first and then the pieces of the report and the
 * prompt, and scans it from the top for a key. Error 53, for instance, stands under 0x1035.
 */
#include "failure/catalogue.h"

#include <array>

namespace pixpage::catalogue {
namespace {

struct Entry {
  std::uint16_t key;
  std::string_view text;
};

constexpr std::uint16_t kEndOfTable = 0xFFFF;

// clang-format off
constexpr std::array kEntries{
#define PIXPAGE_ERROR_TEXT(number, name, text) Entry{kErrorTextBase + number, text},
    PIXPAGE_ERRORS(PIXPAGE_ERROR_TEXT)
#undef PIXPAGE_ERROR_TEXT
    Entry{kUnprintableError, "Unprintable error"},
    Entry{kHitAnyKey, "Hit any key to return to system"},
    Entry{kIn, " in "},
    Entry{kModule, "module "},
    Entry{kAtAddress, " at address "},
    Entry{kEndOfTable, ""},
};
// clang-format on

}  // namespace

std::optional<std::string_view> lookup(std::uint16_t key) {
  for (const Entry& entry : kEntries) {
    if (entry.key == kEndOfTable) break;
    if (entry.key == key) return entry.text;
  }
  return std::nullopt;
}

std::string_view failure_text(error::Number number) {
  std::optional<std::string_view> text;
  // The bound keeps a large number from landing on another entry: 0x7007 would give 0x8007, the
  // prompt's text. 255 gives 0x10FF, which is kUnprintableError's own key.
  if (number > error::kNone && number < 256) {
    text = lookup(static_cast<std::uint16_t>(kErrorTextBase + number));
  }
  return text ? *text : *lookup(kUnprintableError);
}

}  // namespace pixpage::catalogue

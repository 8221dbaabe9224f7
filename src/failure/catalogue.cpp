/*
 * Maps numeric keys to fixed texts by scanning a constant table from the top. failure_text turns a
 * failure code into a key and calls lookup, which returns views of string literals, so results
 * stay valid for the whole run.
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

constexpr std::array kEntries{
    Entry{0x1005, "Illegal function call"},
    Entry{0x1006, "Overflow"},
    Entry{0x1007, "Out of memory"},
    Entry{0x100E, "Out of string space"},
    Entry{0x1019, "Device fault"},
    Entry{0x1035, "File not found"},
    Entry{0x1039, "Device I/O error"},
    Entry{0x103D, "Disk full"},
    Entry{0x103E, "Input past end of file"},
    Entry{0x103F, "Bad record number"},
    Entry{0x1043, "Too many files"},
    Entry{0x1044, "Device unavailable"},
    Entry{0x1046, "Permission denied"},
    Entry{0x1047, "Disk not ready"},
    Entry{0x1048, "Disk-media error"},
    Entry{0x104B, "Path/File access error"},
    Entry{0x104C, "Path not found"},
    Entry{kUnprintableError, "Unprintable error"},
    Entry{kHitAnyKey, "Hit any key to return to system"},
    Entry{kIn, " in "},
    Entry{kModule, "module "},
    Entry{kAtAddress, " at address "},
    Entry{0x9800, "Requires DOS 2.10 or later"},
    Entry{0x9802, "Out of memory"},
    Entry{kFloatingPointNotLoaded, "R6002\r\n- floating point not loaded\r\n"},
    Entry{kRunTimeErrorPrefix, "\r\nrun-time error "},
    Entry{kEndOfTable, ""},
};

}  // namespace

std::optional<std::string_view> lookup(std::uint16_t key) {
  for (const Entry& entry : kEntries) {
    // Tested before the match, so looking up 0xFFFF itself gives nullopt rather than the end
    // entry's empty text.
    if (entry.key == kEndOfTable) break;
    if (entry.key == key) return entry.text;
  }
  return std::nullopt;
}

std::string_view failure_text(std::uint16_t code) {
  // Error numbers are offset into the table: 53 becomes 0x1035, "File not found". Codes from 256
  // up, such as 0x9800, serve as keys unchanged.
  const std::uint16_t key = code < 256 ? static_cast<std::uint16_t>(kErrorTextBase + code) : code;
  if (auto text = lookup(key)) return *text;
  // The table must keep its kUnprintableError entry, because this result is dereferenced without a
  // test.
  return *lookup(kUnprintableError);
}

}  // namespace pixpage::catalogue

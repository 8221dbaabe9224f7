// The bytes of a failure report, built without touching any device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "function_ref.h"

namespace pixpage {

// A line end, the failure's text, for run failures the location part ("XXXX:XXXX": the
// program group and the failing step in upper-case hexadecimal), and a line end.
std::string format_report(const Failure& failure);

// Hands the same bytes to `write` in one piece without allocating, so that a report can still
// be printed when memory has run out.
void write_report(const Failure& failure, FunctionRef<void(std::string_view)> write);

// What the low-level start-up error prints.
std::string format_low_level_startup_error();

}  // namespace pixpage

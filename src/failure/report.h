// The bytes of a failure report, built without touching any device.
#pragma once

#include <string>
#include <string_view>

#include "failure/failure.h"
#include "function_ref.h"

namespace pixpage {

// A line end, the failure's text, the location part (" in module PIXPAGE  at address XXXX:XXXX":
// the program group and the failing step in upper-case hexadecimal), and a line end.
std::string format_report(const Failure& failure);

// Hands the same bytes to `write` in one piece without allocating, so that a report can still
// be printed when memory has run out.
void write_report(const Failure& failure, FunctionRef<void(std::string_view)> write);

}  // namespace pixpage

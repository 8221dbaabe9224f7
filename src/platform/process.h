// What the process does with standard output and its signals.
#pragma once

#include <string_view>

namespace pixpage::platform {

// Writes all of `bytes` to standard output, giving up silently when the output refuses them.
void write_standard_output(std::string_view bytes);

// A closed pipe or a file-size limit then comes back from a write as an error instead of
// ending the process.
void ignore_write_signals();

}  // namespace pixpage::platform

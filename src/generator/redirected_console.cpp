/*
 * Ends each message line with CR LF and gives it to the sink in one call.
 */
#include "generator/redirected_console.h"

namespace pixpage {

void RedirectedConsole::write_line(std::string_view text) {
  line_.assign(text);
  line_.append("\r\n");
  sink_(line_);
}

}  // namespace pixpage

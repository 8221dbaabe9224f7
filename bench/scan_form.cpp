// Prints the form of the scans that the tool takes on this processor (under valgrind, on
// valgrind's), as scan_form_name gives it: the form whose budget of instructions applies.
#include <cstdio>

#include "generator/byte_scan.h"
#include "platform/processor.h"

int main() {
  std::puts(pixpage::scan_form_name(pixpage::scan_form_for(pixpage::platform::detect_processor())));
  return 0;
}

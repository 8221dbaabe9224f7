#include "failure/report.h"

#include <cstdio>

#include "failure/catalogue.h"

namespace pixpage {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The module name field is always eight characters wide.
constexpr std::string_view kModuleNameField = "PIXPAGE ";

}  // namespace

std::string format_location(Step step) {
  char digits[10];
  std::snprintf(digits, sizeof digits, "%04X:%04X", static_cast<unsigned>(kProgramGroup),
                static_cast<unsigned>(step));
  return digits;
}

std::string format_report(const Failure& failure) {
  std::string report{kLineEnd};
  report += catalogue::failure_text(failure.code);
  if (failure.code < error::kFirstStartupCode) {
    report += *catalogue::lookup(catalogue::kIn);
    report += *catalogue::lookup(catalogue::kModule);
    report += kModuleNameField;
    report += *catalogue::lookup(catalogue::kAtAddress);
    report += format_location(failure.step);
  }
  report += kLineEnd;
  return report;
}

std::string format_low_level_startup_error() {
  std::string text{*catalogue::lookup(catalogue::kRunTimeErrorPrefix)};
  text += *catalogue::lookup(catalogue::kFloatingPointNotLoaded);
  return text;
}

}  // namespace pixpage

/*
 * Builds a report in a fixed buffer on the stack, from which format_report copies a string and
 * write_report hands on the bytes directly. The view passed to `write` is good only during that
 * call.
 */
#include "failure/report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "failure/catalogue.h"

namespace pixpage {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The module name field is always eight characters wide.
constexpr std::string_view kModuleNameField = "PIXPAGE ";

// Room for the longest report: a line end, the longest catalogue text, the location part and
// a line end.
class ReportBuffer {
 public:
  void append(std::string_view piece) {
    // A piece that does not fit is cut short rather than written past the end. The longest report
    // the catalogue can give takes 66 bytes: 2 + 22 + 4 + 7 + 8 + 12 + 9 + 2.
    const std::size_t n = std::min(piece.size(), bytes_.size() - size_);
    piece.copy(bytes_.data() + size_, n);
    size_ += n;
  }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, 160> bytes_{};
  std::size_t size_ = 0;
};

std::array<char, 10> location_digits(Step step) {
  // Four digits, a colon, four digits and the zero that snprintf adds make 10; build_report leaves
  // that zero out.
  std::array<char, 10> digits{};
  std::snprintf(digits.data(), digits.size(), "%04X:%04X", static_cast<unsigned>(kProgramGroup),
                static_cast<unsigned>(step));
  return digits;
}

ReportBuffer build_report(const Failure& failure) {
  ReportBuffer report;
  report.append(kLineEnd);
  report.append(catalogue::failure_text(failure.code));
  report.append(*catalogue::lookup(catalogue::kIn));
  report.append(*catalogue::lookup(catalogue::kModule));
  report.append(kModuleNameField);
  report.append(*catalogue::lookup(catalogue::kAtAddress));
  const std::array<char, 10> digits = location_digits(failure.step);
  report.append({digits.data(), digits.size() - 1});
  report.append(kLineEnd);
  return report;
}

}  // namespace

std::string format_report(const Failure& failure) {
  return std::string{build_report(failure).view()};
}

void write_report(const Failure& failure, FunctionRef<void(std::string_view)> write) {
  write(build_report(failure).view());
}

}  // namespace pixpage

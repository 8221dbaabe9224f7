// The forms of the scans that this build has and this processor runs: the tests hold each of
// them to the same answers.
#pragma once

#include <vector>

#include "generator/byte_scan.h"
#include "platform/processor.h"

namespace pixpage::testing {

inline std::vector<ScanForm> scan_forms_here() {
  const platform::Processor processor = platform::detect_processor();
  std::vector<ScanForm> forms;
  for (const ScanForm form : kScanForms) {
    if (form != ScanForm::kThirtyTwo || processor.wide_vectors) forms.push_back(form);
  }
  return forms;
}

}  // namespace pixpage::testing

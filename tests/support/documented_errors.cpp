/*
 * Looks up error numbers in the tables that each platform supplies, so one matching rule serves
 * Linux and Windows. The entries that fit a call and a code are picked first, and the number comes
 * from the first of them.
 */
#include "support/documented_errors.h"

#include <algorithm>

namespace pixpage::testing {
namespace {

bool holds(const std::vector<FileCall>& calls, FileCall call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

bool holds(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::vector<int> codes_to_try() {
  // Starting from the unnamed codes keeps aliases single: EWOULDBLOCK equals EAGAIN on Linux, so
  // EAGAIN is already held when its entry is reached.
  std::vector<int> codes = unnamed_codes();
  for (const DocumentedError& entry : documented_errors()) {
    for (int code : entry.codes) {
      if (!holds(codes, code)) codes.push_back(code);
    }
  }
  return codes;
}

std::vector<const DocumentedError*> entries_for(FileCall call, int code) {
  // An entry that names the code wins over one without codes, whatever their order: a close with
  // EINTR on Linux gives 0, not the general 75. The pointers stay valid because the table is a
  // constant static.
  std::vector<const DocumentedError*> naming;
  std::vector<const DocumentedError*> others;
  for (const DocumentedError& entry : documented_errors()) {
    if (!holds(entry.calls, call)) continue;
    if (holds(entry.codes, code)) naming.push_back(&entry);
    if (entry.codes.empty()) others.push_back(&entry);
  }
  return naming.empty() ? others : naming;
}

const std::vector<DocumentedText>& documented_texts() {
  static const std::vector<DocumentedText> texts{
      {5, "Illegal function call"},   {6, "Overflow"},        {7, "Out of memory"},
      {14, "Out of string space"},    {25, "Device fault"},   {53, "File not found"},
      {57, "Device I/O error"},       {61, "Disk full"},      {62, "Input past end of file"},
      {63, "Bad record number"},      {67, "Too many files"}, {68, "Device unavailable"},
      {70, "Permission denied"},      {71, "Disk not ready"}, {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
  };
  return texts;
}

std::uint16_t documented_number(FileCall call, int code) {
  const std::vector<const DocumentedError*> entries = entries_for(call, code);
  return entries.empty() ? 0 : entries.front()->number;
}

}  // namespace pixpage::testing

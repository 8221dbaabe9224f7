// What each GetLastError code stands for in each file call of a run.
#include <iterator>

#include "failure/translate_table.h"

namespace pixpage::translation {
namespace {

// The system's error codes (GetLastError) that the tables name, by their documented values.
enum Code : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kOutOfMemory = 14,
  kWriteProtect = 19,
  kBadUnit = 20,
  kNotReady = 21,
  kBadCommand = 22,
  kCrc = 23,
  kBadLength = 24,
  kSeek = 25,
  kNotDosDisk = 26,
  kSectorNotFound = 27,
  kOutOfPaper = 28,
  kWriteFault = 29,
  kReadFault = 30,
  kGenFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
  kHandleDiskFull = 39,
  kFileExists = 80,
  kCannotMake = 82,
  kDiskFull = 112,
  kNegativeSeek = 131,
  kFilenameTooLong = 206,
  kNoMediaInDrive = 1112,
  kIoDevice = 1117,
  kDeviceNotConnected = 1167,
  kUnrecognizedMedia = 1785,
};

using enum PageOpen;

// The error numbers; the columns are the calls in the order of FileCall: finding out the current
// directory (dir), opening the list (lst) and the page (pag), creating the page (new), setting a
// position (pos), reading (rd), writing (wr), flushing the page (fl) and closing a file (cl). A
// current directory that cannot be found out is 68 whatever the code.
// clang-format off
constexpr Row kTable[] = {
    //                                       dir lst pag new pos rd  wr  fl  cl
    // At a creation, a folder of the path is missing: Wine's answer for a symbolic link into a
    // folder that does not exist.
    {{kFileNotFound},                       {68, 53, 75, 76, 63, 75, 75, 75, 75}, kCreates},
    {{kPathNotFound, kFilenameTooLong},     {68, 76, 76, 76, 63, 75, 75, 75, 75}},
    // Every refusal of access tries the next, smaller one: a program that shares the page for
    // reading only still lets this one open it for reading.
    {{kAccessDenied},                       {68, 75, 75, 75, 63, 75, 75, 75, 75}, kFallsBack},
    {{kSharingViolation, kLockViolation},   {68, 70, 70, 70, 63, 70, 70, 75, 70}, kFallsBack},
    // Made meanwhile by another run.
    {{kFileExists},                         {68, 53, 75, 75, 63, 75, 75, 75, 75}, kOpensAgain},
    // A full disk: at a creation, no room for the name.
    {{kDiskFull},                           {68, 53, 75, 67, 63, 75, 61, 61, 75}},
    {{kCannotMake},                         {68, 53, 75, 67, 63, 75, 75, 75, 75}},
    {{kHandleDiskFull},                     {68, 53, 75, 75, 63, 75, 61, 61, 75}},
    {{kNegativeSeek},                       {68, 53, 75, 75, 63, 75, 63, 75, 75}},
    {{kNotEnoughMemory, kOutOfMemory},      {68,  7,  7,  7, 63, 75, 75, 75, 75}},
    // The device conditions of the old critical-error codes, whatever the call, and the codes
    // of the same conditions that later systems report instead.
    {{kWriteProtect},                       {68, 70, 70, 70, 70, 70, 70, 70, 70}},
    {{kBadUnit, kDeviceNotConnected},       {68, 68, 68, 68, 68, 68, 68, 68, 68}},
    {{kWriteFault},                         {68, 25, 25, 25, 25, 25, 25, 25, 25}},
    {{kNotReady, kNoMediaInDrive},          {68, 71, 71, 71, 71, 71, 71, 71, 71}},
    {{kNotDosDisk, kUnrecognizedMedia},     {68, 72, 72, 72, 72, 72, 72, 72, 72}},
    {{kBadCommand, kCrc, kBadLength, kSeek, kSectorNotFound, kOutOfPaper, kReadFault, kGenFailure,
      kIoDevice},                           {68, 57, 57, 57, 57, 57, 57, 57, 57}},
    // Every other code says no more than that the call failed.
    {{},                                    {68, 53, 75, 75, 63, 75, 75, 75, 75}},
};
// clang-format on
static_assert(std::end(kTable)[-1].codes.size() == 0, "the last row stands for every other code");

}  // namespace

std::span<const Row> table() {
  return kTable;
}

}  // namespace pixpage::translation

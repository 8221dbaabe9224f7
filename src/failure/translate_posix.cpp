// What each errno stands for in each file call of a run.
#include <cerrno>
#include <iterator>

#include "failure/translate_table.h"

namespace pixpage::translation {
namespace {

using enum PageOpen;

// The error numbers; the columns are the calls in the order of FileCall: finding out the current
// directory (dir), opening the list (lst) and the page (pag), creating the page (new), setting a
// position (pos), reading (rd), writing (wr), flushing the page (fl) and closing a file (cl). A
// current directory that cannot be found out is 68 whatever the code.
// clang-format off
constexpr Row kTable[] = {
    //                                       dir lst pag new pos rd  wr  fl  cl
    // At a creation, a folder of the path is missing: a symbolic link into a folder that does
    // not exist.
    {{ENOENT},                              {68, 53, 75, 76, 63, 75, 75, 75, 75}, kCreates},
    {{ENOTDIR, ELOOP, ENAMETOOLONG},        {68, 76, 76, 76, 63, 75, 75, 75, 75}},
    {{EACCES, EPERM},                       {68, 75, 75, 75, 63, 75, 75, 75, 75}, kFallsBack},
    // Another process holds the file so that this one may not use it; nothing holds a file so
    // that it cannot be positioned or flushed.
    {{ETXTBSY, EAGAIN, EWOULDBLOCK, EBUSY}, {68, 70, 70, 70, 63, 70, 70, 75, 70}},
    // Made meanwhile by another run.
    {{EEXIST},                              {68, 53, 75, 75, 63, 75, 75, 75, 75}, kOpensAgain},
    // A full file system: at a creation, no room for the name.
    {{ENOSPC, EDQUOT},                      {68, 53, 75, 67, 63, 75, 61, 61, 75}},
    {{EMLINK},                              {68, 53, 75, 67, 63, 75, 75, 75, 75}},
    {{EFBIG},                               {68, 53, 75, 75, 63, 75, 61, 75, 75}},
    {{ESPIPE, EINVAL, EOVERFLOW},           {68, 53, 75, 75, 63, 75, 63, 75, 75}},
    // Memory runs out as an errno only at an open: names and blocks are built in storage of
    // their own.
    {{ENOMEM},                              {68,  7,  7,  7, 63, 75, 75, 75, 75}},
    // The medium rather than the file, as the old critical errors: write-protected (from
    // fdatasync, EROFS says only that the file cannot be flushed), no device, no medium, a
    // medium of an unknown kind, a device error (a fault of the device when writing).
    {{EROFS},                               {68, 70, 70, 70, 70, 70, 70, 75, 70}},
    {{ENXIO, ENODEV},                       {68, 68, 68, 68, 68, 68, 68, 68, 68}},
    {{ENOMEDIUM},                           {68, 71, 71, 71, 71, 71, 71, 71, 71}},
    {{EMEDIUMTYPE},                         {68, 72, 72, 72, 72, 72, 72, 72, 72}},
    {{EIO},                                 {68, 57, 57, 57, 57, 57, 25, 57, 57}},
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

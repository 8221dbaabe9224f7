// What each errno stands for in each file call of a run.
#include <cerrno>
#include <iterator>

#include "failure/translate_table.h"

namespace pixpage::translation {
namespace {

using enum FileCall;
using enum Refusal;

constexpr Row kGrid[] = {
    // At a creation, a folder of the path is missing: a symbolic link into a folder that does
    // not exist.
    {{ENOENT}, {.create_page = kPathNotFound}, kMissing},
    {{ENOTDIR, ELOOP}, kPathMissing},
    // The kernel's getcwd says that the current directory's name is longer than it tells; the
    // directory is there and can be used.
    {{ENAMETOOLONG}, kPathMissing.but(kCurrentDirectory, kNone)},
    {{ERANGE}, {.current_directory = kNone}},
    {{EACCES, EPERM}, {.open_list = kPathFileAccess}, kAccessRefused},
    // A running program as the page, a lease or a lock of another process.
    {{ETXTBSY, EAGAIN, EWOULDBLOCK, EBUSY}, kHeldByAnother},
    // Made meanwhile by another run.
    {{EEXIST}, {}, kExists},
    {{ENOSPC, EDQUOT}, kFull},
    {{EMLINK}, {.create_page = kTooManyFiles}},
    {{EFBIG}, {.write = kDiskFull}},
    // Emptying a page that has no length to set: a FIFO or a device, which an open with O_TRUNC
    // would leave as it is too (a descriptor open for writing with the length 0 asked).
    {{EINVAL}, {.empty_page = kNone, .write = kBadRecordNumber}},
    {{ESPIPE, EOVERFLOW}, {.write = kBadRecordNumber}},
    {{ENOMEM}, kNoMemory},
    // A signal that kept interrupting the call for as long as it is made again. Linux releases
    // the descriptor of an interrupted close, and what was written is kept: no failure there.
    {{EINTR}, {.close = kNone}},
    // The medium rather than the file, as the old critical errors: write-protected (from
    // fdatasync, EROFS says only that the file cannot be flushed), no device, no medium, a
    // medium of an unknown kind, a device error (a fault of the device when writing).
    {{EROFS}, in_every_call_on_a_file(kPermissionDenied).but(kFlush, kPathFileAccess)},
    {{ENXIO, ENODEV}, in_every_call_on_a_file(kDeviceUnavailable)},
    {{ENOMEDIUM}, in_every_call_on_a_file(kDiskNotReady)},
    {{EMEDIUMTYPE}, in_every_call_on_a_file(kDiskMediaError)},
    {{EIO}, in_every_call_on_a_file(kDeviceIoError).but(kWrite, kDeviceFault)},
};
static_assert(none_only_where_the_run_goes_on(kGrid));

}  // namespace

std::span<const Row> grid() {
  return kGrid;
}

}  // namespace pixpage::translation

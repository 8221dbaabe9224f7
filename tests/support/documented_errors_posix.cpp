// docs/pixpage.1, DIAGNOSTICS, Errors: every entry that a system code gives, in the man page's
// order and words. The others come from the run itself: 5 (a name or a block too long), 6 (a
// clock without a date), 14 (no longer arises), 62 (nothing but spaces left), and 70 for a page
// that may be the list; the tests of the reader, the writer and the driver hold them.
#include <cerrno>

#include "support/documented_errors.h"

namespace pixpage::testing {
using enum FileCall;

const std::vector<DocumentedError>& documented_errors() {
  static const std::vector<DocumentedError> errors{
      // 7 Out of memory: ENOMEM when a file is opened.
      {7, kOpens, {ENOMEM}},
      // 25 Device fault: a write fails with EIO.
      {25, {kWrite}, {EIO}},
      // 53 File not found: giffar.txt does not exist, is a directory, or cannot be opened for a
      // reason that no other entry names.
      {53, {kOpenList}, {ENOENT, EISDIR}},
      {53, {kOpenList}, {}},
      // 57 Device I/O error: EIO when a file is opened, read, positioned or closed, or when the
      // page is flushed to its device.
      {57, {kOpenList, kOpenPage, kCreatePage, kEmptyPage, kRead, kSeek, kClose, kFlush}, {EIO}},
      // 61 Disk full: a write fails with ENOSPC, EDQUOT or EFBIG; also the flush of the page that
      // finds no room (ENOSPC, EDQUOT).
      {61, {kWrite}, {ENOSPC, EDQUOT, EFBIG}},
      {61, {kFlush}, {ENOSPC, EDQUOT}},
      // 63 Bad record number: the size of the list, or of an existing page, cannot be taken
      // (seek refused); a write refuses its position (ESPIPE, EINVAL, EOVERFLOW).
      {63, {kSeek}, {}},
      {63, {kWrite}, {ESPIPE, EINVAL, EOVERFLOW}},
      // (FILES, the page: a page that is a device keeps nothing: it has no length to set.)
      {0, {kEmptyPage}, {EINVAL}},
      // 67 Too many files: mygifs.htm cannot be created because the directory or file system has
      // no room for it (ENOSPC, EDQUOT, EMLINK).
      {67, {kCreatePage}, {ENOSPC, EDQUOT, EMLINK}},
      // 68 Device unavailable: the current directory cannot be used (a name too long is no
      // reason); ENXIO or ENODEV.
      {68, {kCurrentDirectory}, {}},
      {0, {kCurrentDirectory}, {ERANGE, ENAMETOOLONG}},
      {68, kOnFiles, {ENXIO, ENODEV}},
      // 70 Permission denied: the file is busy or locked (ETXTBSY, EAGAIN, EBUSY), where a file
      // is used: a position that cannot be set is 63, a flush that fails for another reason 75;
      // a read-only file system (EROFS), but for a flush (75).
      {70,
       {kOpenList, kOpenPage, kCreatePage, kEmptyPage, kRead, kWrite, kClose},
       {ETXTBSY, EAGAIN, EBUSY}},
      {70, {kOpenList, kOpenPage, kCreatePage, kEmptyPage, kSeek, kRead, kWrite, kClose}, {EROFS}},
      // 71 Disk not ready: ENOMEDIUM.
      {71, kOnFiles, {ENOMEDIUM}},
      // 72 Disk-media error: EMEDIUMTYPE.
      {72, kOnFiles, {EMEDIUMTYPE}},
      // 75 Path/File access error: the list may not be read; the page cannot be opened for
      // reading and writing, writing or reading, or is a directory, or cannot be emptied or
      // created for another reason (EMFILE, ENFILE, ...); any other failed read, write or close
      // (for example writing to a page that could only be opened for reading); a close
      // interrupted by a signal is no failure; a flush of the page that fails for another reason
      // than those of 57 and 61 (EROFS, EINVAL); a call that signals keep interrupting: EINTR.
      {75, {kOpenList}, {EACCES, EPERM}},
      {75, {kOpenPage}, {EACCES, EPERM, EISDIR}},
      {75, {kOpenPage, kCreatePage}, {EMFILE, ENFILE}},
      {75, {kWrite}, {EBADF}},
      {75, {kFlush}, {EROFS, EINVAL}},
      {0, {kClose}, {EINTR}},
      {75, {kOpenPage, kCreatePage, kEmptyPage, kRead, kWrite, kFlush, kClose}, {}},
      // 76 Path not found: ENOTDIR, ELOOP or ENAMETOOLONG when a file is opened; ENOENT when
      // the page is created (through a symbolic link into a folder that does not exist).
      {76, kOpens, {ENOTDIR, ELOOP, ENAMETOOLONG}},
      {76, {kCreatePage}, {ENOENT}},
  };
  return errors;
}

// And EWOULDBLOCK, which is EAGAIN on Linux under another name.
const std::vector<int>& unnamed_codes() {
  static const std::vector<int> codes{EEXIST, EWOULDBLOCK};
  return codes;
}

// A page that may not be read and written is opened with the access there is (75 above: "cannot
// be opened for reading and writing, writing or reading").
const DocumentedRefusals& documented_refusals() {
  static const DocumentedRefusals refusals{{ENOENT}, {EEXIST}, {EACCES, EPERM}};
  return refusals;
}

}  // namespace pixpage::testing

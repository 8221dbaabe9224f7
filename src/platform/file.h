// The file services the run needs, as thin calls that report the system's own codes (errno,
// GetLastError) and decide nothing: what a code means is the translation's (failure/translate.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pixpage::platform {

// A call's outcome: `value` is meaningful when `error` is 0, otherwise `error` is the system's
// code.
struct IoResult {
  std::int64_t value = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

enum class Whence { kStart, kCurrent, kEnd };

class File {
 public:
  virtual ~File() = default;
  // One read of up to buffer.size() bytes at the current position; 0 at the end of the file.
  virtual IoResult read(std::span<char> buffer) = 0;
  // One read of up to buffer.size() bytes at `offset`; the current position stays where it is.
  virtual IoResult read_at(std::span<char> buffer, std::int64_t offset) const = 0;
  virtual IoResult seek(std::int64_t offset, Whence whence) = 0;
  // Hands `data` to the system at `offset`, continuing after short counts; `value` is the
  // number of bytes stored, which is less than data.size() only when a write made no progress.
  virtual IoResult write_at(std::string_view data, std::int64_t offset) = 0;
  // Sets the length of a file opened for writing to 0. Returns the system's code of a failure,
  // else 0. A file without a length of its own (a FIFO, a device) keeps what it is: POSIX says so
  // with EINVAL, which the translation takes for no failure; Windows asks only a disk file.
  virtual int truncate() = 0;
  // Hands what was written to the device that keeps the file and returns once it is there, with
  // the errno of a failure on the way (a write-back the device refused after the write itself
  // had succeeded), else 0. Only an ordinary file is flushed: a FIFO or a device (the null
  // device, say) keeps nothing to flush and is left as it is.
  virtual int flush() = 0;
  // Returns the system's code of a failing close, else 0. The file is released either way, and
  // its object goes back to the file system that opened it.
  virtual int close() = 0;
};

enum class Access { kReadOnly, kReadWrite, kWriteOnly };

// A file system keeps the objects of its open files in storage of its own, so that opening a
// file takes nothing from the heap. The opener uses the file until it closes it.
struct OpenResult {
  File* file = nullptr;  // null when the open failed
  int error = 0;
};

// The code pages of Windows in which a tool may have written a name that is not UTF-8: the
// console's output code page (0 where there is no console), the OEM code page (what a console
// starts in) and the ANSI code page. All 0 where file names are bytes.
struct CodePages {
  unsigned console_output = 0;
  unsigned oem = 0;
  unsigned ansi = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file, never emptying it, and without waiting for a FIFO's other end or a
  // device. A directory is refused with the system's refusal to read it.
  virtual OpenResult open(std::string_view path, Access access) = 0;
  // Creates the file, which must not exist yet, empty and open for reading and writing.
  virtual OpenResult create(std::string_view path) = 0;
  // Opens the file for reading and writing, never emptying it, and creates it empty where it is
  // missing: through a symbolic link, the file that the link points at, as a shell's > does.
  virtual OpenResult open_or_create(std::string_view path) = 0;
  // 0 when the current directory's name can be found out, else the system's code that says why
  // not (it has been removed, say, or its name is longer than the system tells).
  virtual int check_current_directory() = 0;
  // Writes all of `bytes` to standard output, giving up silently when the output refuses them,
  // and writes nothing once a file opened here is the very file that standard output writes
  // into (a file with bytes of its own, not a terminal, pipe or device): the message or the
  // report would land in the list or the page. The file system alone knows which files it
  // opened, so it alone tells.
  virtual void write_standard_output(std::string_view bytes) = 0;

  // How a list written on this system may name its files other than by their bytes. A system
  // whose file names are bytes, as POSIX's are, keeps what follows as it stands here.
  //
  // Whether names are Windows paths: \ a separator as / is, C:\ a full path, \\server\share
  // a share.
  virtual bool has_windows_paths() const { return false; }
  virtual CodePages code_pages() const { return {}; }
  // `bytes` read in `code_page` and written in UTF-8 into `out`; empty where a byte is no
  // character of the code page or the UTF-8 does not fit.
  virtual std::string_view to_utf8(unsigned /*code_page*/, std::string_view /*bytes*/,
                                   std::span<char> /*out*/) const {
    return {};
  }
  // Whether `byte` begins a character of two bytes in `code_page`.
  virtual bool is_lead_byte(unsigned /*code_page*/, unsigned char /*byte*/) const { return false; }
  // Whether `name`, in UTF-8, is an existing file or folder: one query of its attributes, which
  // opens nothing; a relative path is taken from the current folder.
  virtual bool names_a_file(std::string_view /*name*/) { return false; }
  // The full path of the current folder in UTF-8, in `out`; empty where it cannot be told or
  // does not fit.
  virtual std::string_view current_folder(std::span<char> /*out*/) const { return {}; }
};

// The real file system, relative paths resolved against the current directory.
FileSystem& system_file_system();

}  // namespace pixpage::platform

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/file.h"
#include "platform/file_storage.h"
#include "platform/interrupted_retries_posix.h"
#include "platform/process.h"

namespace pixpage::platform {
namespace {

using PosixPath = SystemPath<PATH_MAX>;

// One of the file system's slots for an open file; free while it holds no descriptor.
class PosixFile final : public File {
 public:
  PosixFile() = default;
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool is_free() const { return fd_ < 0; }
  // A file whose kind cannot be found out is taken to be ordinary: flushing it is the safe
  // mistake. A block device keeps written blocks in the cache as a file does, and a backing
  // store that is full shows only when they are flushed.
  void adopt(int fd) {
    fd_ = fd;
    ordinary_ = true;
  }
  void note_kind(const struct stat& info) {
    ordinary_ = S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
  }

  IoResult read(std::span<char> buffer) override {
    for (InterruptedRetries retries;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return {n, 0};
      if (!retries.again(errno)) return {0, errno};
    }
  }

  IoResult read_at(std::span<char> buffer, std::int64_t offset) const override {
    for (InterruptedRetries retries;;) {
      const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
      if (n >= 0) return {n, 0};
      if (!retries.again(errno)) return {0, errno};
    }
  }

  IoResult seek(std::int64_t offset, Whence whence) override {
    const int how = whence == Whence::kStart ? SEEK_SET
                    : whence == Whence::kEnd ? SEEK_END
                                             : SEEK_CUR;
    const off_t position = ::lseek(fd_, static_cast<off_t>(offset), how);
    if (position < 0) return {0, errno};
    return {position, 0};
  }

  IoResult write_at(std::string_view data, std::int64_t offset) override {
    if (data.empty()) return {0, 0};
    // Nearly every block goes in one call: that path saves little across it.
    const ssize_t n = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
    if (n == static_cast<ssize_t>(data.size())) return {n, 0};
    return write_rest(data, offset, n);
  }

  int truncate() override {
    for (InterruptedRetries retries;;) {
      if (::ftruncate(fd_, 0) == 0) return 0;
      if (!retries.again(errno)) return errno;
    }
  }

  // fdatasync: the bytes and what it takes to read them back (the length), not the times. The
  // kind was found out when the file was opened.
  int flush() override {
    if (!ordinary_) return 0;
    for (InterruptedRetries retries;;) {
      if (::fdatasync(fd_) == 0) return 0;
      if (!retries.again(errno)) return errno;
    }
  }

  int close() override {
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  // After a first call that did not store the whole block: an interrupted call is made again
  // and a partial one goes on from where it stopped, as long as the system makes progress. Out
  // of line, so that the usual path keeps only the size across its call.
  [[gnu::noinline]] IoResult write_rest(std::string_view data, std::int64_t offset, ssize_t n) {
    std::size_t done = 0;
    for (InterruptedRetries retries;;) {
      if (n < 0) {
        if (!retries.again(errno)) return {static_cast<std::int64_t>(done), errno};
      } else if (n == 0) {
        break;  // no progress: the caller decides what that means
      } else {
        done += static_cast<std::size_t>(n);
        if (done == data.size()) break;
      }
      n = ::pwrite(fd_, data.data() + done, data.size() - done,
                   static_cast<off_t>(offset) + static_cast<off_t>(done));
    }
    return {static_cast<std::int64_t>(done), 0};
  }

  int fd_ = -1;
  bool ordinary_ = true;  // a regular file, which flush hands to its device
};

// A standard handle that was closed at start, with no null device to take its place, would be
// the number the system gives the next file; what is then written to standard output or read
// from standard input would reach that file. A working file never keeps such a number.
int above_standard_handles(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int err = errno;
  ::close(fd);
  errno = err;
  return moved;
}

class PosixFileSystem final : public FileSystem {
 public:
  OpenResult open(std::string_view path, Access access) override {
    switch (access) {
      case Access::kReadOnly:
        return open_with(path, O_RDONLY);
      case Access::kReadWrite:
        return open_with(path, O_RDWR);
      case Access::kWriteOnly:
        return open_with(path, O_WRONLY);
    }
    return {nullptr, EINVAL};
  }

  OpenResult create(std::string_view path) override {
    return open_with(path, O_RDWR | O_CREAT | O_EXCL, 0666);
  }

  // Without O_EXCL, O_CREAT follows a symbolic link to the file it names.
  OpenResult open_or_create(std::string_view path) override {
    return open_with(path, O_RDWR | O_CREAT, 0666);
  }

  void write_standard_output(std::string_view bytes) override {
    if (!opened_standard_output_) platform::write_standard_output(bytes);
  }

  int check_current_directory() override {
    // The kernel's own answer. The library's getcwd walks up the tree for a name longer than a
    // page, which needs every directory above readable and memory of its own; only a directory
    // that has been removed has no name at all.
    char name[PATH_MAX];
    return ::syscall(SYS_getcwd, name, sizeof name) >= 0 ? 0 : errno;
  }

 private:
  OpenResult open_with(std::string_view path, int flags, mode_t mode = 0) {
    PosixFile* const slot = slots_.free_slot();
    // As the system says when a process has used up its descriptors.
    if (slot == nullptr) return {nullptr, EMFILE};
    const PosixPath name{path};
    if (name.c_str() == nullptr) return {nullptr, ENAMETOOLONG};
    for (InterruptedRetries retries;;) {
      // Without O_NONBLOCK a FIFO with nobody at its other end, or a device waiting for its
      // line, would hold the run in this open for good.
      const int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
      if (fd < 0 && retries.again(errno)) continue;
      if (fd < 0) return {nullptr, errno};
      const int kept = above_standard_handles(fd);
      if (kept < 0) return {nullptr, errno};
      slot->adopt(kept);
      struct stat info {};
      if (::fstat(kept, &info) == 0) {
        // Opening for reading alone succeeds on a directory, whose bytes the system then refuses
        // to read (EISDIR). That refusal is asked for at once, so that it comes back from the
        // open, before anything else is done with the file, as it does for the other accesses.
        char none;
        if (S_ISDIR(info.st_mode) && ::read(kept, &none, 0) < 0) {
          const int refused = errno;
          slot->close();
          return {nullptr, refused};
        }
        slot->note_kind(info);
        note_if_standard_output(info);
      }
      return {slot, 0};
    }
  }

  void note_if_standard_output(const struct stat& file) {
    if (!S_ISREG(file.st_mode) || opened_standard_output_) return;
    if (!output_known_) {
      if (::fstat(STDOUT_FILENO, &output_) != 0) output_ = {};
      output_known_ = true;
    }
    opened_standard_output_ =
        S_ISREG(output_.st_mode) && output_.st_dev == file.st_dev && output_.st_ino == file.st_ino;
  }

  FileSlots<PosixFile> slots_;
  struct stat output_ {};  // standard output, once it has been asked
  bool output_known_ = false;
  bool opened_standard_output_ = false;
};

}  // namespace

FileSystem& system_file_system() {
  static PosixFileSystem instance;
  return instance;
}

}  // namespace pixpage::platform

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/file.h"
#include "platform/file_storage.h"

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
  void adopt(int fd) { fd_ = fd; }

  IoResult read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return {n, 0};
      if (errno != EINTR) return {0, errno};
    }
  }

  IoResult read_at(std::span<char> buffer, std::int64_t offset) const override {
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
      if (n >= 0) return {n, 0};
      if (errno != EINTR) return {0, errno};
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
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return {static_cast<std::int64_t>(done), errno};
      }
      if (n == 0) break;  // no progress: the caller decides what that means
      done += static_cast<std::size_t>(n);
    }
    return {static_cast<std::int64_t>(done), 0};
  }

  int truncate() override {
    for (;;) {
      if (::ftruncate(fd_, 0) == 0) return 0;
      // With length 0 on a descriptor open for writing, EINVAL says the file has no length to
      // set: a FIFO or a device, which an open with O_TRUNC would leave as it is too.
      if (errno == EINVAL) return 0;
      if (errno != EINTR) return errno;
    }
  }

  int fd() const { return fd_; }

  int close() override {
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried;
    // interrupted, it has closed the file and kept what was written.
    if (::close(fd) == 0 || errno == EINTR) return 0;
    return errno;
  }

 private:
  int fd_ = -1;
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
        return open_for_reading(path);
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

  int check_current_directory() override {
    // The kernel's own answer. The library's getcwd walks up the tree for a name longer than a
    // page, which needs every directory above readable and memory of its own; only a directory
    // that has been removed has no name at all.
    char name[PATH_MAX];
    if (::syscall(SYS_getcwd, name, sizeof name) >= 0) return 0;
    return errno == ERANGE || errno == ENAMETOOLONG ? 0 : errno;
  }

 private:
  OpenResult open_with(std::string_view path, int flags, mode_t mode = 0) {
    PosixFile* const slot = slots_.free_slot();
    // As the system says when a process has used up its descriptors.
    if (slot == nullptr) return {nullptr, EMFILE};
    const PosixPath name{path};
    if (name.c_str() == nullptr) return {nullptr, ENAMETOOLONG};
    for (;;) {
      // Without O_NONBLOCK a FIFO with nobody at its other end, or a device waiting for its
      // line, would hold the run in this open for good.
      const int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
      if (fd < 0 && errno == EINTR) continue;
      if (fd < 0) return {nullptr, errno};
      const int kept = above_standard_handles(fd);
      if (kept < 0) return {nullptr, errno};
      slot->adopt(kept);
      return {slot, 0};
    }
  }

  // Opening for reading alone succeeds on a directory; report it as the other accesses do.
  OpenResult open_for_reading(std::string_view path) {
    OpenResult opened = open_with(path, O_RDONLY);
    if (!opened.file) return opened;
    auto& file = static_cast<PosixFile&>(*opened.file);
    struct stat info {};
    if (::fstat(file.fd(), &info) == 0 && S_ISDIR(info.st_mode)) {
      file.close();
      return {nullptr, EISDIR};
    }
    return opened;
  }

  FileSlots<PosixFile> slots_;
};

}  // namespace

FileSystem& system_file_system() {
  static PosixFileSystem instance;
  return instance;
}

}  // namespace pixpage::platform

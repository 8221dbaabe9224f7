#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
  void adopt(int fd) {
    fd_ = fd;
    info_known_ = false;
  }

  IoResult read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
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

  int fd() const { return fd_; }
  // What the file was found to be when it was opened, if that was asked.
  const struct stat* info() const { return info_known_ ? &info_ : nullptr; }
  void set_info(const struct stat& info) {
    info_ = info;
    info_known_ = true;
  }

  int close() override {
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
  struct stat info_ {};
  bool info_known_ = false;
};

class PosixFileSystem final : public FileSystem {
 public:
  OpenResult open(std::string_view path, Access access) override {
    switch (access) {
      case Access::kReadOnly:
        return open_for_reading(path);
      case Access::kReadWrite:
        return open_with(path, O_RDWR | O_TRUNC);
      case Access::kWriteOnly:
        return open_with(path, O_WRONLY | O_TRUNC);
    }
    return {nullptr, EINVAL};
  }

  OpenResult create(std::string_view path) override {
    return open_with(path, O_RDWR | O_CREAT | O_EXCL, 0666);
  }

  bool is_same_file(const File& file, std::string_view path) override {
    const auto* posix = dynamic_cast<const PosixFile*>(&file);
    if (posix == nullptr) return false;
    struct stat open_info {};
    const struct stat* known = posix->info();
    if (known == nullptr) {
      if (::fstat(posix->fd(), &open_info) != 0) return false;
      known = &open_info;
    }
    struct stat path_info {};
    const PosixPath name{path};
    return name.c_str() != nullptr && ::stat(name.c_str(), &path_info) == 0 &&
           known->st_dev == path_info.st_dev && known->st_ino == path_info.st_ino;
  }

  int check_current_directory() override {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) return 0;
    if (errno != ERANGE && errno != ENAMETOOLONG) return errno;
    // The name is longer than PATH_MAX, which says nothing against the directory: ask again
    // with room of the library's choosing.
    char* const name = ::getcwd(nullptr, 0);
    if (name == nullptr) return errno;
    std::free(name);
    return 0;
  }

 private:
  OpenResult open_with(std::string_view path, int flags, mode_t mode = 0) {
    PosixFile* const slot = slots_.free_slot();
    // As the system says when a process has used up its descriptors.
    if (slot == nullptr) return {nullptr, EMFILE};
    const PosixPath name{path};
    if (name.c_str() == nullptr) return {nullptr, ENAMETOOLONG};
    for (;;) {
      const int fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
      if (fd < 0 && errno == EINTR) continue;
      if (fd < 0) return {nullptr, errno};
      slot->adopt(fd);
      return {slot, 0};
    }
  }

  // Opening for reading alone succeeds on a directory; report it as the other accesses do.
  OpenResult open_for_reading(std::string_view path) {
    OpenResult opened = open_with(path, O_RDONLY);
    if (!opened.file) return opened;
    auto& file = static_cast<PosixFile&>(*opened.file);
    struct stat info {};
    if (::fstat(file.fd(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) {
        file.close();
        return {nullptr, EISDIR};
      }
      file.set_info(info);  // kept, so that the file need not be asked again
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

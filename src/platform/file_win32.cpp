#include <windows.h>

#include <cstdint>
#include <new>
#include <string>

#include "platform/file.h"

namespace pixpage::platform {
namespace {

int last_error() {
  return static_cast<int>(::GetLastError());
}

// Whatever another program does with the file, this one neither locks it nor keeps others
// out: a program that holds it without sharing is what makes an open fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  IoResult read(std::span<char> buffer) override {
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return {0, last_error()};
    }
    return {static_cast<std::int64_t>(got), 0};
  }

  IoResult seek(std::int64_t offset, Whence whence) override {
    const DWORD how = whence == Whence::kStart ? FILE_BEGIN
                      : whence == Whence::kEnd ? FILE_END
                                               : FILE_CURRENT;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle_, distance, &position, how)) return {0, last_error()};
    return {position.QuadPart, 0};
  }

  // One positioned write per block: the offset travels with the call, as with pwrite.
  IoResult write_at(std::string_view data, std::int64_t offset) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const auto at = static_cast<std::uint64_t>(offset) + done;
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      const std::size_t left = data.size() - done;
      const DWORD ask = left > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(left);
      DWORD wrote = 0;
      if (!::WriteFile(handle_, data.data() + done, ask, &wrote, &where)) {
        return {static_cast<std::int64_t>(done), last_error()};
      }
      if (wrote == 0) break;  // no progress: the caller decides what that means
      done += wrote;
    }
    return {static_cast<std::int64_t>(done), 0};
  }

  int close() override {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) ? 0 : last_error();
  }

  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

OpenResult adopt(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, last_error()};
  auto file = std::unique_ptr<Win32File>(new (std::nothrow) Win32File(handle));
  if (!file) {
    ::CloseHandle(handle);
    return {nullptr, ERROR_NOT_ENOUGH_MEMORY};
  }
  return {std::move(file), 0};
}

OpenResult open_with(std::string_view path, DWORD access, DWORD disposition) {
  try {
    const std::string name{path};
    return adopt(::CreateFileA(name.c_str(), access, kShareAll, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  } catch (const std::bad_alloc&) {
    return {nullptr, ERROR_NOT_ENOUGH_MEMORY};
  }
}

// Opens an existing file for writing and empties it.
OpenResult open_emptied(std::string_view path, DWORD access) {
  OpenResult opened = open_with(path, access, OPEN_EXISTING);
  if (!opened.file) return opened;
  const HANDLE handle = static_cast<Win32File&>(*opened.file).handle();
  if (!::SetEndOfFile(handle)) return {nullptr, last_error()};
  return opened;
}

class Win32FileSystem final : public FileSystem {
 public:
  OpenResult open(std::string_view path, Access access) override {
    switch (access) {
      case Access::kReadOnly:
        return open_with(path, GENERIC_READ, OPEN_EXISTING);
      case Access::kReadWrite:
        return open_emptied(path, GENERIC_READ | GENERIC_WRITE);
      case Access::kWriteOnly:
        return open_emptied(path, GENERIC_WRITE);
    }
    return {nullptr, ERROR_INVALID_PARAMETER};
  }

  OpenResult create(std::string_view path) override {
    return open_with(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  }

  // The same volume and the same file index: the same file, whatever name led to it.
  bool is_same_file(const File& file, std::string_view path) override {
    const auto* open = dynamic_cast<const Win32File*>(&file);
    if (open == nullptr) return false;
    BY_HANDLE_FILE_INFORMATION known{};
    if (!::GetFileInformationByHandle(open->handle(), &known)) return false;
    const std::string name{path};
    // No access asked: this only looks at the file, and opens even what others hold.
    const HANDLE other = ::CreateFileA(name.c_str(), 0, kShareAll | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION found{};
    const bool same = ::GetFileInformationByHandle(other, &found) &&
                      found.dwVolumeSerialNumber == known.dwVolumeSerialNumber &&
                      found.nFileIndexHigh == known.nFileIndexHigh &&
                      found.nFileIndexLow == known.nFileIndexLow;
    ::CloseHandle(other);
    return same;
  }

  int check_current_directory() override {
    char buffer[MAX_PATH + 1];
    // A longer name than the buffer holds is reported by its length, which is no failure.
    return ::GetCurrentDirectoryA(sizeof buffer, buffer) != 0 ? 0 : last_error();
  }
};

}  // namespace

FileSystem& posix_file_system() {
  static Win32FileSystem instance;
  return instance;
}

}  // namespace pixpage::platform

#include <windows.h>

#include <cstdint>

#include "platform/file.h"
#include "platform/file_storage.h"

namespace pixpage::platform {
namespace {

int last_error() {
  return static_cast<int>(::GetLastError());
}

// Whatever another program does with the file, this one neither locks it nor keeps others
// out: a program that holds it without sharing is what makes an open fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

using Win32Path = SystemPath<MAX_PATH>;

// One of the file system's slots for an open file; free while it holds no handle.
class Win32File final : public File {
 public:
  Win32File() = default;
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
  bool is_free() const { return handle_ == INVALID_HANDLE_VALUE; }
  void adopt(HANDLE handle) { handle_ = handle; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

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
    const Win32Path name{path};
    if (name.c_str() == nullptr) return false;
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

 private:
  OpenResult open_with(std::string_view path, DWORD access, DWORD disposition) {
    Win32File* const slot = slots_.free_slot();
    // As the system says when a process has used up its handles.
    if (slot == nullptr) return {nullptr, ERROR_TOO_MANY_OPEN_FILES};
    const Win32Path name{path};
    if (name.c_str() == nullptr) return {nullptr, ERROR_FILENAME_EXCED_RANGE};
    const HANDLE handle = ::CreateFileA(name.c_str(), access, kShareAll, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {nullptr, last_error()};
    slot->adopt(handle);
    return {slot, 0};
  }

  // Opens an existing file for writing and empties it.
  OpenResult open_emptied(std::string_view path, DWORD access) {
    OpenResult opened = open_with(path, access, OPEN_EXISTING);
    if (!opened.file) return opened;
    if (!::SetEndOfFile(static_cast<Win32File&>(*opened.file).handle())) {
      const int err = last_error();
      opened.file->close();
      return {nullptr, err};
    }
    return opened;
  }

  FileSlots<Win32File> slots_;
};

}  // namespace

FileSystem& system_file_system() {
  static Win32FileSystem instance;
  return instance;
}

}  // namespace pixpage::platform

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/file.h"
#include "platform/file_storage.h"
#include "platform/process.h"

namespace pixpage::platform {
namespace {

int last_error() {
  return static_cast<int>(::GetLastError());
}

// Whatever another program does with the file, this one neither locks it nor keeps others
// out: a program that holds it without sharing is what makes an open fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

using Win32Path = SystemPath<MAX_PATH>;

// What tells a disk file from every other: its volume and its id there. FileIdInfo holds the
// 128-bit ids that ReFS needs; where a file system has none, the 64-bit index that
// GetFileInformationByHandle gives stands in.
bool identify(HANDLE file, FILE_ID_INFO& identity) {
  if (::GetFileInformationByHandleEx(file, FileIdInfo, &identity, sizeof identity)) return true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  const std::uint64_t index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  identity = {};
  identity.VolumeSerialNumber = info.dwVolumeSerialNumber;
  std::memcpy(identity.FileId.Identifier, &index, sizeof index);
  return true;
}

// Whether two handles of disk files reach the one file. Under Wine a handle inherited from a
// Unix descriptor (standard output that a Linux shell redirected) names no volume: its
// FileIdInfo says volume 0, though its id is the file's own. There the id decides, with the
// length, which two handles of one file always show alike.
bool same_file(HANDLE ours, HANDLE theirs) {
  FILE_ID_INFO a{};
  FILE_ID_INFO b{};
  if (!identify(ours, a) || !identify(theirs, b) ||
      std::memcmp(&a.FileId, &b.FileId, sizeof a.FileId) != 0) {
    return false;
  }
  if (a.VolumeSerialNumber != 0 && b.VolumeSerialNumber != 0) {
    return a.VolumeSerialNumber == b.VolumeSerialNumber;
  }
  LARGE_INTEGER our_length{};
  LARGE_INTEGER their_length{};
  return ::GetFileSizeEx(ours, &our_length) && ::GetFileSizeEx(theirs, &their_length) &&
         our_length.QuadPart == their_length.QuadPart;
}

// The offset of a positioned ReadFile or WriteFile, split as the call takes it.
OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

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

  // A positioned read moves a synchronous handle's file pointer, so it is put back after.
  IoResult read_at(std::span<char> buffer, std::int64_t offset) const override {
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(handle_, LARGE_INTEGER{}, &here, FILE_CURRENT)) {
      return {0, last_error()};
    }
    OVERLAPPED where = at_offset(static_cast<std::uint64_t>(offset));
    DWORD got = 0;
    const bool read =
        ::ReadFile(handle_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &where);
    const int err = read || ::GetLastError() == ERROR_HANDLE_EOF ? 0 : last_error();
    ::SetFilePointerEx(handle_, here, nullptr, FILE_BEGIN);
    return {err == 0 ? static_cast<std::int64_t>(got) : 0, err};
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
      OVERLAPPED where = at_offset(static_cast<std::uint64_t>(offset) + done);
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

  // Only a disk file has a length to set; a device or a pipe is left as it is.
  int truncate() override {
    if (::GetFileType(handle_) != FILE_TYPE_DISK) return 0;
    if (!::SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handle_)) {
      return last_error();
    }
    return 0;
  }

  // Only a disk file is flushed: the null device and a pipe keep nothing to flush, and
  // FlushFileBuffers refuses the one and waits for the other's reader.
  int flush() override {
    if (::GetFileType(handle_) != FILE_TYPE_DISK) return 0;
    return ::FlushFileBuffers(handle_) ? 0 : last_error();
  }

  int close() override {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) ? 0 : last_error();
  }

  bool is_free() const { return handle_ == INVALID_HANDLE_VALUE; }
  void adopt(HANDLE handle) { handle_ = handle; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class Win32FileSystem final : public FileSystem {
 public:
  // The most UTF-16 units of a name that a reading is asked of, and of the current folder: more
  // than a name that still fits an entry block holds, and than the longest path the calls take
  // without a prefix of their own.
  static constexpr int kMostUnits = 8192;

  OpenResult open(std::string_view path, Access access) override {
    switch (access) {
      case Access::kReadOnly:
        return open_with(path, GENERIC_READ, OPEN_EXISTING);
      case Access::kReadWrite:
        return open_with(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
      case Access::kWriteOnly:
        return open_with(path, GENERIC_WRITE, OPEN_EXISTING);
    }
    return {nullptr, ERROR_INVALID_PARAMETER};
  }

  OpenResult create(std::string_view path) override {
    return open_with(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  }

  OpenResult open_or_create(std::string_view path) override {
    return open_with(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  }

  void write_standard_output(std::string_view bytes) override {
    if (!opened_standard_output_) platform::write_standard_output(bytes);
  }

  bool has_windows_paths() const override { return true; }

  CodePages code_pages() const override {
    return {::GetConsoleOutputCP(), ::GetOEMCP(), ::GetACP()};
  }

  // Through UTF-16, which both conversions know. A byte that is no character of the code page
  // makes the reading fail, rather than become a default character that names no file.
  std::string_view to_utf8(unsigned code_page, std::string_view bytes,
                           std::span<char> out) const override {
    wchar_t wide[kMostUnits];
    if (bytes.empty() || bytes.size() > std::size_t{kMostUnits}) return {};
    const int units = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), wide, kMostUnits);
    if (units <= 0) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, units, out.data(),
                                           static_cast<int>(out.size()), nullptr, nullptr);
    return size > 0 ? std::string_view{out.data(), static_cast<std::size_t>(size)}
                    : std::string_view{};
  }

  bool is_lead_byte(unsigned code_page, unsigned char byte) const override {
    return ::IsDBCSLeadByteEx(code_page, byte) != 0;
  }

  bool names_a_file(std::string_view name) override {
    wchar_t wide[kMostUnits + 1];
    const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                            static_cast<int>(name.size()), wide, kMostUnits);
    if (name.empty() || units <= 0) return false;
    wide[units] = L'\0';
    return ::GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
  }

  std::string_view current_folder(std::span<char> out) const override {
    wchar_t wide[kMostUnits];
    const DWORD units = ::GetCurrentDirectoryW(kMostUnits, wide);
    if (units == 0 || units >= DWORD{kMostUnits}) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(units), out.data(),
                                           static_cast<int>(out.size()), nullptr, nullptr);
    return size > 0 ? std::string_view{out.data(), static_cast<std::size_t>(size)}
                    : std::string_view{};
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
    note_if_standard_output(handle);
    return {slot, 0};
  }

  // Standard output is a disk file, and the same file, however its handle came.
  void note_if_standard_output(HANDLE file) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (opened_standard_output_ || output == INVALID_HANDLE_VALUE || output == nullptr ||
        ::GetFileType(output) != FILE_TYPE_DISK || ::GetFileType(file) != FILE_TYPE_DISK) {
      return;
    }
    opened_standard_output_ = same_file(file, output);
  }

  FileSlots<Win32File> slots_;
  bool opened_standard_output_ = false;
};

}  // namespace

FileSystem& system_file_system() {
  static Win32FileSystem instance;
  return instance;
}

}  // namespace pixpage::platform

// What a file system keeps in fixed storage rather than on the heap: the objects of its open
// files, and each path as the system's calls take it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pixpage::platform {

// The run holds the list and the page open at most.
inline constexpr std::size_t kOpenFileSlots = 2;

// A slot is free while its file holds nothing from the system.
template <typename SystemFile>
class FileSlots {
 public:
  // A slot that holds no open file, or null when every one does.
  SystemFile* free_slot() {
    for (SystemFile& file : files_) {
      if (file.is_free()) return &file;
    }
    return nullptr;
  }

 private:
  std::array<SystemFile, kOpenFileSlots> files_;
};

// A path ended by a NUL, in room for `Room` bytes with the NUL.
template <std::size_t Room>
class SystemPath {
 public:
  explicit SystemPath(std::string_view path) : fits_(path.size() < Room) {
    if (fits_) bytes_[path.copy(bytes_.data(), path.size())] = '\0';
  }
  // Null when the path does not fit: longer than any the system takes.
  const char* c_str() const { return fits_ ? bytes_.data() : nullptr; }

 private:
  std::array<char, Room> bytes_;
  bool fits_;
};

}  // namespace pixpage::platform

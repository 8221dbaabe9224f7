// The objects of a file system's open files, kept in fixed storage so that opening a file takes
// nothing from the heap. A slot is free while its file holds nothing from the system.
#pragma once

#include <array>
#include <cstddef>

namespace pixpage::platform {

// The run holds the list and the page open at most.
inline constexpr std::size_t kOpenFileSlots = 2;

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

}  // namespace pixpage::platform

// A path as the system's calls take it: ended by a NUL, in fixed storage rather than the heap.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pixpage::platform {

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

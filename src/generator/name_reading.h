// The name that a list's bytes stand for on this system, before the page writes it. On
// Windows a name that is not UTF-8 was written in a code page: `dir /b` in a Command Prompt
// writes the console's, Notepad's "ANSI" and older tools the system's. Its reading in the first
// of those that names a file in the folder is the name, in UTF-8, so that the page's URL is the
// file's. Where file names are bytes, and where no reading names a file, the bytes are the
// name.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/file.h"

namespace pixpage {

class NameReading {
 public:
  // Windows's own number of the UTF-8 code page, in which a name that is not UTF-8 has no
  // reading.
  static constexpr unsigned kUtf8CodePage = 65001;
  // A name in the folder is one path component, at most 255 UTF-16 units: no more than two
  // bytes of a code page each, no more than three bytes of UTF-8.
  static constexpr std::size_t kLongestComponent = 255;

  explicit NameReading(platform::FileSystem& files);

  // The name `bytes` stand for. The view stays valid until the next call.
  std::string_view read(std::string_view bytes) {
    return page_count_ == 0 ? bytes : read_in_code_pages(bytes);
  }

 private:
  std::string_view read_in_code_pages(std::string_view bytes);

  platform::FileSystem& files_;
  // The code pages to try, first to last; none where file names are bytes.
  std::array<unsigned, 2> pages_{};
  std::size_t page_count_ = 0;
  std::array<char, 3 * kLongestComponent> utf8_{};
};

}  // namespace pixpage

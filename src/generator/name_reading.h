// The name that a list's bytes stand for on this system, before the page writes it. On
// Windows a name that is not UTF-8 was written in a code page: `dir /b` and `dir /s /b` in a
// Command Prompt write the console's, Notepad's "ANSI" and older tools the system's. Its
// reading in the first of those that names a file is the name, in UTF-8, so that the page's URL
// is the file's, whether the name is one of the folder's, a relative path or a full one. Where
// file names are bytes, and where no reading names a file, the bytes are the name.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "generator/name_shape.h"
#include "generator/page_format.h"
#include "platform/file.h"

namespace pixpage {

class NameReading {
 public:
  // Windows's own number of the UTF-8 code page, in which a name that is not UTF-8 has no
  // reading.
  static constexpr unsigned kUtf8CodePage = 65001;
  // The longest name that may still give an entry block; a longer one gives none, whatever its
  // reading, which has no more than three bytes of UTF-8 for each of its bytes.
  static constexpr std::size_t kLongestName = (kMaxBlockSize - 41) / 4;

  explicit NameReading(platform::FileSystem& files);

  // The name `bytes` stand for. The view stays valid until the next call.
  std::string_view read(std::string_view bytes) {
    return page_count_ == 0 ? bytes : read_in_code_pages(bytes);
  }
  // Where the name read last keeps the bytes of a code page, that code page's lead bytes; none
  // where it is UTF-8. (Apart from the name, so that the name alone travels the usual way.)
  const LeadBytes& lead_bytes() const { return *lead_bytes_of_name_; }

 private:
  std::string_view read_in_code_pages(std::string_view bytes);

  platform::FileSystem& files_;
  // The code pages to try, first to last; none where file names are bytes.
  std::array<unsigned, 2> pages_{};
  std::size_t page_count_ = 0;
  // What `dir` writes in, where that is no UTF-8 (else 0), and its lead bytes: a name on another
  // machine is read in it, and the \ of a name that keeps its bytes are found with them.
  unsigned console_ = 0;
  LeadBytes lead_bytes_{};
  const LeadBytes* lead_bytes_of_name_ = &kNoLeadBytes;
  std::array<char, 3 * kLongestName> utf8_;  // the reading of the last name, if any
};

}  // namespace pixpage

#include "generator/name_reading.h"

#include "generator/utf8.h"

namespace pixpage {

NameReading::NameReading(platform::FileSystem& files) : files_(files) {
  const platform::CodePages pages = files.code_pages();
  // What `dir` writes in: the console's output code page, the OEM one where there is no
  // console; then the ANSI code page.
  const unsigned console = pages.console_output != 0 ? pages.console_output : pages.oem;
  for (const unsigned page : {console, pages.ansi}) {
    const bool known = page_count_ != 0 && pages_[0] == page;
    if (page != 0 && page != kUtf8CodePage && !known) pages_[page_count_++] = page;
  }
}

std::string_view NameReading::read_in_code_pages(std::string_view bytes) {
  // A name of a folder or a drive names no file of this folder by itself: it is a path, whose
  // bytes are kept.
  if (bytes.size() > 2 * kLongestComponent ||
      bytes.find_first_of("\\/:") != std::string_view::npos || is_utf8(bytes)) {
    return bytes;
  }
  for (std::size_t i = 0; i < page_count_; ++i) {
    const std::string_view name = files_.to_utf8(pages_[i], bytes, utf8_);
    if (!name.empty() && files_.names_a_file(name)) return name;
  }
  return bytes;
}

}  // namespace pixpage

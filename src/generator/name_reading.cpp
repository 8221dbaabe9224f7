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
  if (console != kUtf8CodePage) console_ = console;
  for (std::size_t byte = 0; byte < lead_bytes_.size(); ++byte) {
    lead_bytes_[byte] =
        console_ != 0 && files.is_lead_byte(console_, static_cast<unsigned char>(byte));
  }
}

std::string_view NameReading::read_in_code_pages(std::string_view bytes) {
  lead_bytes_of_name_ = &kNoLeadBytes;
  // A URL names no file here and is never asked after; UTF-8 is read already; a name too long
  // for a block gives none in any reading.
  if (is_url(bytes) || bytes.size() > kLongestName || is_utf8(bytes)) return bytes;
  // A name on another machine, or in a namespace of the system's own, is never asked after: the
  // query could reach over the network or open a device. It is read as `dir` wrote it.
  if (begins_with_two_separators(bytes)) {
    const std::string_view name =
        console_ != 0 ? files_.to_utf8(console_, bytes, utf8_) : std::string_view{};
    if (!name.empty()) return name;
  } else {
    // One query of the attributes of the whole path, relative or full, for each reading.
    for (std::size_t i = 0; i < page_count_; ++i) {
      const std::string_view name = files_.to_utf8(pages_[i], bytes, utf8_);
      if (!name.empty() && files_.names_a_file(name)) return name;
    }
  }
  // The bytes, whose \ the lead bytes of what `dir` writes in tell.
  lead_bytes_of_name_ = &lead_bytes_;
  return bytes;
}

}  // namespace pixpage

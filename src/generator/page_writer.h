// Owns the page file and the write position; writes each block as soon as it is built.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "failure/failure.h"
#include "generator/page_format.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace pixpage {

class PageWriter {
 public:
  static constexpr std::string_view kFileName = "mygifs.htm";

  // Builds the blocks with the scans of `scans`.
  explicit PageWriter(ScanForm scans = kBaselineScanForm) : scans_(scans) {}

  // Opens the page file, or creates it, and empties it; the write position becomes 1. A page
  // that may be `keep` (the open list, `keep_length` bytes long) under another name is refused
  // before it is touched.
  void open(platform::FileSystem& files, const platform::File* keep = nullptr,
            std::int64_t keep_length = 0);
  // The entry of `name`; where it is kept in the bytes of a code page with characters of two
  // bytes, `lead_bytes` are that code page's.
  void write_entry(std::string_view name, const LeadBytes& lead_bytes = kNoLeadBytes);
  // The footer carries the date, which must be the true one: a clock with no local date, or one
  // that the stamp cannot write, ends the run before the footer is written.
  void write_footer(const std::optional<platform::Date>& date);
  // Hands the page to the device that keeps it: what the closing message promises is then on
  // the disk, not only with the system. A failure is reported where the page is closed.
  void flush();
  void close();
  // Closes the file after a failure has been reported, without reporting anything more.
  void close_quietly();

  // Counted from 1, as the first byte of the file.
  std::int64_t write_position() const { return position_; }

 private:
  void write_block(std::string_view block, Step step);
  // Reports a write that failed or stored less than its block, and does not return.
  [[noreturn]] void raise_write_failure(const platform::IoResult& wrote, Step step);

  const ScanForm scans_;
  platform::File* file_ = nullptr;  // open until close or close_quietly
  std::int64_t position_ = 1;
  // How the system names a file by a path, found out at the open: on Windows, the current
  // folder's drive or share, in `folder_`, for a name that begins with one separator.
  PathRules paths_;
  std::array<char, 1024> folder_;
  // Each block is built here and written from here; it holds nothing from one block to the next.
  BlockBuffer block_;
};

}  // namespace pixpage

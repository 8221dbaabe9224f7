// Reads the list file name by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure/failure.h"
#include "generator/byte_scan.h"
#include "generator/list_decoding.h"
#include "platform/file.h"

namespace pixpage {

class ListReader {
 public:
  static constexpr std::string_view kFileName = "giffar.txt";
  static constexpr std::size_t kBlockSize = ListDecoding::kBlockSize;
  static constexpr std::size_t kMaxRawName = 32766;
  // What the reader takes where the data ends, after the 256 byte values.
  static constexpr unsigned kEndOfData = 256;
  // How far past the bytes read a look at the next bytes may reach. End-of-file marks stand
  // there, right after them, so that such a look needs no test of where they end.
  static constexpr std::size_t kLookAhead = 2;

  // Scans the list's bytes in `scans`.
  explicit ListReader(ScanForm scans = kBaselineScanForm) : scans_(scans) {}

  // Opens the list file for reading; it must exist and is never created or written.
  void open(platform::FileSystem& files);
  // Adopts a file that is already open, for callers that supply their own; the reader closes it.
  void open(platform::File& file);

  // The size of the file in bytes, without moving the read position.
  std::int64_t size();
  // True when no data is left; consumes nothing.
  bool at_end() {
    // Asked before every name: a byte waiting in the buffer answers it here.
    if (static_cast<unsigned char>(buffer_[next_]) != kEndOfFileMark) return false;
    return at_end_of_buffer();
  }
  // The next name. The view stays valid until the next call on this reader.
  std::string_view read_name();
  void close();
  // Closes the file after a failure has been reported, without reporting anything more.
  void close_quietly();

  // The open list file, or null.
  const platform::File* file() const { return file_; }

 private:
  // The next byte (0..255), or kEndOfData. `step` names the operation for a failing read.
  unsigned take(Step step) {
    const auto byte = static_cast<unsigned char>(buffer_[next_]);
    if (byte != kEndOfFileMark) {
      ++next_;
      return byte;
    }
    return take_at_mark(step);
  }
  // take() where the byte is the end-of-file mark: the one in the file, or the one after the
  // bytes read.
  unsigned take_at_mark(Step step);
  unsigned refill_and_take(Step step);
  bool at_end_of_buffer();
  // Gives back the byte just taken.
  void put_back() { --next_; }
  // Adds the byte just taken to the raw name, with the bytes after it that `Run` keeps; true
  // where the bytes after those are the run's usual end of a name, which is then passed.
  template <typename Run>
  bool keep_run();
  // Adds the buffered bytes from `from` up to `to` to the raw name.
  void keep(std::size_t from, std::size_t to);
  // Makes room for the next read after the bytes kept for the name.
  void make_room();
  // Puts the end-of-file marks after the bytes read.
  void mark_the_end() {
    for (std::size_t i = 0; i < kLookAhead; ++i) buffer_[valid_ + i] = kEndOfFileMark;
  }
  // The name as trimmed; `quoted` where the walk read it in the quoted state, which leaves only
  // its opening quote to take off.
  std::string_view finish_name(bool quoted);

  static constexpr unsigned char kEndOfFileMark = 0x1A;

  const ScanForm scans_;
  platform::File* file_ = nullptr;  // open until close or close_quietly
  // The file's blocks as the walk reads them: as they are, or as UTF-8 where the list is UTF-16.
  ListDecoding decoding_;
  // The reads one after another, each where the one before ended, so that a name that spans
  // reads lies whole in the buffer as they put it there: room for the longest raw name and a
  // read after it, and the look past it.
  std::array<char, kMaxRawName + ListDecoding::kMostBytes + kLookAhead> buffer_;
  std::size_t valid_ = 0;
  std::size_t next_ = 0;
  bool end_seen_ = false;
  // The name as read, before its blanks and quotes are taken off, from kept_begin_ up to
  // kept_end_ in the buffer.
  std::size_t kept_begin_ = 0;
  std::size_t kept_end_ = 0;
};

}  // namespace pixpage

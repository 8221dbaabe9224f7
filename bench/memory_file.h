// A list file held in memory, so that the benchmarks measure the reader and not the disk.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/file.h"

namespace pixpage::bench {

// Holds a view, so the bytes must outlive the file. position_ never exceeds their length, which
// keeps the subtraction in read from wrapping.
class MemoryFile final : public platform::File {
 public:
  explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}

  platform::IoResult read(std::span<char> buffer) override {
    // At the end n is 0 with no error: 1,000 bytes read through a 512-byte buffer come as 512, 488
    // and then 0.
    const std::size_t n = std::min(buffer.size(), bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, n, buffer.data());
    position_ += n;
    return {static_cast<std::int64_t>(n), 0};
  }

  platform::IoResult read_at(std::span<char> buffer, std::int64_t offset) const override {
    // An offset past the end is cut to the end and yields no bytes; a negative one becomes a huge
    // unsigned value and ends the same way.
    const std::size_t at = std::min(bytes_.size(), static_cast<std::size_t>(offset));
    const std::size_t n = std::min(buffer.size(), bytes_.size() - at);
    std::copy_n(bytes_.data() + at, n, buffer.data());
    return {static_cast<std::int64_t>(n), 0};
  }

  platform::IoResult seek(std::int64_t offset, platform::Whence whence) override {
    std::int64_t base = 0;
    if (whence == platform::Whence::kCurrent) base = static_cast<std::int64_t>(position_);
    if (whence == platform::Whence::kEnd) base = static_cast<std::int64_t>(bytes_.size());
    // Fails before position_ is touched, so a refused seek leaves the reading where it was.
    if (base + offset < 0) return {0, EINVAL};
    position_ = std::min(static_cast<std::size_t>(base + offset), bytes_.size());
    return {base + offset, 0};
  }

  platform::IoResult write_at(std::string_view, std::int64_t) override { return {0, EBADF}; }
  int truncate() override { return EBADF; }
  int flush() override { return 0; }
  int close() override { return 0; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace pixpage::bench

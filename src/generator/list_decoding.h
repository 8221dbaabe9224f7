// The step between the list file and the list reader's walk over its bytes. A mark at the head
// of the list says how it is written: the UTF-8 byte-order mark (EF BB BF) is dropped, and the
// UTF-16 marks (FF FE little-endian, FE FF big-endian) make the whole list read as UTF-16 and
// handed on as UTF-8, so that the walk applies the same rules to a list that Windows PowerShell
// or Notepad wrote as to any other. Without a mark the file's bytes go on as they are, read
// straight into the walk's buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "failure/failure.h"
#include "platform/file.h"

namespace pixpage {

class ListDecoding {
 public:
  // One read of the file asks for this many bytes, with or without a mark.
  static constexpr std::size_t kBlockSize = 512;
  // The most bytes one block of UTF-16 can give: three for each code unit of the block and of
  // the byte carried over from the block before, and three for a high surrogate carried over
  // that its next unit does not complete.
  static constexpr std::size_t kMostBytes = 3 * ((kBlockSize + 1) / 2) + 3;

  // Back to the head of a newly opened list.
  void reset();

  // Reads the file into `out` until it holds at least one byte or the file has ended, and
  // returns how many it holds: 0 only at the end, after which the file is not read again. A
  // failing read ends the run as a failure of `step`.
  std::size_t fill(platform::File& file, std::span<char, kMostBytes> out, Step step);

 private:
  enum class Form : unsigned char { kUnknown, kBytes, kUtf16Le, kUtf16Be };

  std::size_t read(platform::File& file, std::span<char> into, Step step);
  // The file's first bytes, up to where they show whether a mark stands there.
  std::size_t fill_head(platform::File& file, std::span<char, kMostBytes> out, Step step);
  // The `size` bytes of `units_` (those carried over included) as UTF-8 in `out`; a last odd
  // byte is carried over to the next block.
  std::size_t decode(std::size_t size, char* out);
  // What is still carried over where the file ends.
  std::size_t finish(char* out);

  Form form_ = Form::kUnknown;
  bool ended_ = false;
  // The raw UTF-16 of one block, after the odd byte carried over from the one before.
  std::array<char, kBlockSize + 1> units_{};
  std::size_t carried_ = 0;  // 0 or 1 bytes at the start of units_
  std::uint32_t high_ = 0;   // a high surrogate waiting for its low one, or 0
};

}  // namespace pixpage

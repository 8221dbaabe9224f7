// Writes a small solid GIF image with a one-pixel border, for the example gallery and tests.
//   gifgen FILE WIDTH HEIGHT RRGGBB
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds a whole GIF in memory and writes it out in one go. main checks the arguments, appends
// header, palette and image fields to one byte vector, then feeds a 3-bit code per pixel, plus
// control codes, through BitWriter. The packed bytes follow in length-prefixed blocks, and finish
// must come after the last put.
class BitWriter {
 public:
  void put(unsigned code, int width) {
    for (int i = 0; i < width; ++i) {
      // Bits fill each byte from the lowest up, and a code may straddle two bytes: 4, 1, 1 at
      // width 3 give 0x4C with one bit carried over.
      if (code & (1u << i)) current_ |= static_cast<std::uint8_t>(1u << used_);
      if (++used_ == 8) flush_byte();
    }
  }
  std::vector<std::uint8_t> finish() {
    // A partly filled last byte goes out with its unused high bits zero.
    if (used_ > 0) flush_byte();
    return bytes_;
  }

 private:
  void flush_byte() {
    bytes_.push_back(current_);
    current_ = 0;
    used_ = 0;
  }
  std::vector<std::uint8_t> bytes_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gifgen FILE WIDTH HEIGHT RRGGBB\n");
    return 2;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const unsigned long rgb = std::strtoul(argv[4], nullptr, 16);
  // atoi yields 0 for text that is no number, so that is refused here too.
  if (width < 1 || height < 1 || width > 1000 || height > 1000) {
    std::fprintf(stderr, "gifgen: size out of range\n");
    return 2;
  }

  // Four palette entries: the fill colour, black for the border, two unused.
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](int v) {
    gif.push_back(static_cast<std::uint8_t>(v & 0xFF));
    // Low byte first: 1000 becomes E8 03.
    gif.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put16(width);
  put16(height);
  gif.insert(gif.end(), {0x81, 0x00, 0x00});  // global table of 4 colours
  gif.insert(gif.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                         static_cast<std::uint8_t>(rgb), 0, 0, 0, 0, 0, 0, 0, 0, 0});
  gif.push_back(0x2C);
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  gif.push_back(0x00);

  // Uncompressed LZW: a clear code before every two pixels keeps the code width at 3 bits.
  constexpr int kMinCodeSize = 2;
  constexpr unsigned kClear = 4;
  constexpr unsigned kEnd = 5;
  BitWriter bits;
  int emitted = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (emitted % 2 == 0) bits.put(kClear, 3);
      // An image at most two pixels wide or high is all border.
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      bits.put(border ? 1u : 0u, 3);
      ++emitted;
    }
  }
  bits.put(kEnd, 3);
  const std::vector<std::uint8_t> data = bits.finish();

  gif.push_back(kMinCodeSize);
  // A block's length must fit one byte, so 600 bytes split into 255, 255 and 90.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    gif.push_back(static_cast<std::uint8_t>(n));
    gif.insert(gif.end(), data.begin() + static_cast<long>(at),
               data.begin() + static_cast<long>(at + n));
  }
  gif.push_back(0x00);
  gif.push_back(0x3B);

  std::FILE* out = std::fopen(argv[1], "wb");
  // fclose is checked because buffered bytes may fail to reach the disk only then.
  if (!out || std::fwrite(gif.data(), 1, gif.size(), out) != gif.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

// Deterministic gallery-like names for the benchmarks and the generated lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pixpage::bench {

class NameSource {
 public:
  explicit NameSource(std::uint64_t seed = 0x9E3779B97F4A7C15u) : state_(seed | 1) {}

  // A name of the kind people keep in a gallery directory, 8 to about 40 bytes.
  std::string next() {
    static constexpr std::array<std::string_view, 8> kStems = {
        "img",     "DSC",          "holiday_2024_", "scan-",
        "sommar ", "Tom & Jerry ", "katt",          "Bilder_fran_mormor_"};
    std::string name{kStems[below(kStems.size())]};
    name += std::to_string(below(1000000));
    name += below(4) == 0 ? ".GIF" : ".gif";
    return name;
  }

  std::uint64_t below(std::uint64_t bound) { return step() % bound; }

 private:
  std::uint64_t step() {
    // xorshift64*: fast, and the same sequence on every machine.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Du;
  }

  std::uint64_t state_;
};

}  // namespace pixpage::bench

// Building entry blocks: names per second, and the bytes of the blocks built.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "generator/page_format.h"
#include "name_source.h"

namespace pixpage::bench {
namespace {

// Names built in one iteration, so the time reported per iteration covers 4,096 blocks.
constexpr std::size_t kNames = 4096;

template <typename MakeName>
void build_all(benchmark::State& state, MakeName make_name) {
  std::vector<std::string> names;
  // The names are made before the timed loop, so the cost of generating them stays out of the
  // result.
  for (std::size_t i = 0; i < kNames; ++i) names.push_back(make_name());
  static BlockBuffer buffer;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& name : names) {
      const std::string_view block = build_entry_block(buffer, name);
      // Counts the finished block, not the name, and adds up over the iterations, so the total is
      // passed on below without multiplying.
      bytes += static_cast<std::int64_t>(block.size());
      benchmark::DoNotOptimize(block.data());
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["names"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(kNames),
                         benchmark::Counter::kIsRate);
}

void BM_EntryBlockShortNames(benchmark::State& state) {
  NameSource source;
  build_all(state, [&] {
    std::string name = "a";
    name += std::to_string(source.below(1000));
    name += ".gif";
    return name;
  });
}
BENCHMARK(BM_EntryBlockShortNames);

void BM_EntryBlockGalleryNames(benchmark::State& state) {
  NameSource source;
  build_all(state, [&] { return source.next(); });
}
BENCHMARK(BM_EntryBlockGalleryNames);

void BM_EntryBlockLongNames(benchmark::State& state) {
  NameSource source;
  build_all(state, [&] {
    // 301 to 303 bytes with nothing to escape. The name appears four times in a block, so more
    // than 1,200 bytes are mostly copied.
    std::string name(300, 'x');
    name += std::to_string(source.below(1000));
    return name;
  });
}
BENCHMARK(BM_EntryBlockLongNames);

// Every byte needs an escape: the slow path of the format.
void BM_EntryBlockEscapedNames(benchmark::State& state) {
  NameSource source;
  build_all(state, [&] {
    // Special characters alternate with plain letters. The ampersand is escaped in attributes and
    // link text alike, the quote, percent, hash and question mark only in attributes, the angle
    // brackets only in the text.
    std::string name = "a&b<c>d\"e%f#g?";
    name += std::to_string(source.below(1000));
    return name;
  });
}
BENCHMARK(BM_EntryBlockEscapedNames);

// Every byte is from 0x80 up: the link text reads each as UTF-8 or keeps it as it is.
void BM_EntryBlockHighBytes(benchmark::State& state) {
  NameSource source;
  build_all(state, [&] {
    // 8 to 18 bytes, each taking three characters in an attribute. In the text, C3 followed by B6
    // is one reference, &#xF6;, while a C3 that starts no valid sequence becomes &#xC3;.
    std::string name(8 + source.below(11), '\0');
    for (char& c : name) c = static_cast<char>(0x80 + source.below(0x80));
    return name;
  });
}
BENCHMARK(BM_EntryBlockHighBytes);

}  // namespace
}  // namespace pixpage::bench

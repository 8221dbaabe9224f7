// The list reader over lists held in memory: bytes and names per second for the kinds of list
// people write.
#include <benchmark/benchmark.h>

#include <string>

#include "generator/list_reader.h"
#include "memory_file.h"
#include "name_source.h"

namespace pixpage::bench {
namespace {

// A lower limit of 1,048,576 bytes: a list goes past it by less than one entry.
constexpr std::size_t kListBytes = 1 << 20;

// The count is kept beside the bytes so that read_all can check the reader against it.
struct List {
  std::string bytes;
  std::int64_t names = 0;
};

// Names from `make_name`, each followed by `separator`, until the list holds about kListBytes.
template <typename MakeName>
List make_list(MakeName make_name, std::string_view separator) {
  List list;
  // The size is tested before a whole entry is added, so the list ends after a separator and never
  // in the middle of a name.
  while (list.bytes.size() < kListBytes) {
    list.bytes += make_name();
    list.bytes += separator;
    ++list.names;
  }
  return list;
}

void read_all(benchmark::State& state, const List& list) {
  for (auto _ : state) {
    // File and reader both carry a position, so each pass needs new ones to start at the first
    // byte.
    MemoryFile file(list.bytes);
    ListReader reader;
    reader.open(file);
    std::int64_t names = 0;
    while (!reader.at_end()) {
      benchmark::DoNotOptimize(reader.read_name());
      ++names;
    }
    // A wrong count turns the result into an error, since a rate over misread names would mean
    // nothing.
    if (names != list.names) state.SkipWithError("the reader found a different number of names");
  }
  const auto iterations = static_cast<std::int64_t>(state.iterations());
  state.SetBytesProcessed(iterations * static_cast<std::int64_t>(list.bytes.size()));
  state.counters["names"] =
      benchmark::Counter(static_cast<double>(iterations * list.names), benchmark::Counter::kIsRate);
}

void BM_ShortNames(benchmark::State& state) {
  NameSource source;
  // Static, so the list is built once even when the library calls the function again to settle the
  // number of iterations. An entry takes 4 bytes (a7 and the line end) to 6 (a999), which gives
  // more than 174,000 names.
  static const List list = make_list(
      [&] {
        std::string name = "a";
        name += std::to_string(source.below(1000));
        return name;
      },
      "\r\n");
  read_all(state, list);
}
BENCHMARK(BM_ShortNames);

void BM_GalleryNames(benchmark::State& state) {
  NameSource source;
  static const List list = make_list([&] { return source.next(); }, "\r\n");
  read_all(state, list);
}
BENCHMARK(BM_GalleryNames);

void BM_LongNames(benchmark::State& state) {
  NameSource source;
  // Names of 305 to 307 bytes: with the line ends, two of them never fit in one 512-byte block.
  static const List list = make_list(
      [&] {
        std::string name(300, 'x');
        name += std::to_string(source.below(1000));
        name += ".gif";
        return name;
      },
      "\r\n");
  read_all(state, list);
}
BENCHMARK(BM_LongNames);

void BM_QuotedNames(benchmark::State& state) {
  NameSource source;
  static const List list = make_list(
      [&] {
        std::string name = "\"";
        name += source.next();
        name += '"';
        return name;
      },
      "\r\n");
  read_all(state, list);
}
BENCHMARK(BM_QuotedNames);

void BM_CommaList(benchmark::State& state) {
  NameSource source;
  // The whole list is one line. It ends with a comma, and the count in read_all holds only if the
  // reader finds no empty name after it.
  static const List list = make_list([&] { return source.next(); }, ",");
  read_all(state, list);
}
BENCHMARK(BM_CommaList);

}  // namespace
}  // namespace pixpage::bench

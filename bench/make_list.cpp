// Writes a list file of COUNT names: mostly one name a line, some quoted, some comma lists.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "name_source.h"

int main(int argc, char** argv) {
  unsigned long count = 0;
  if (argc != 3 ||
      std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), count).ec != std::errc{}) {
    std::fprintf(stderr, "usage: %s COUNT LIST_FILE\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  pixpage::bench::NameSource names;
  std::string line;
  for (unsigned long i = 0; i < count; ++i) {
    const std::string name = names.next();
    const auto kind = names.below(10);
    if (kind == 0) {
      line = "\"" + name + "\"";
    } else if (kind == 1) {
      line = "  " + name;
    } else {
      line = name;
    }
    // One name in five is followed by a comma rather than a line end.
    line += (names.below(5) == 0 && i + 1 < count) ? "," : "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}

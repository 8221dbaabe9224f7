// Writes a list file of COUNT names of one shape, the same bytes on every machine:
//   mixed    gallery names, mostly one a line, some quoted, some after blanks, some comma lists
//   short    short plain names, p0000000.gif, one a line
//   photo    names as cameras and people give them, 10 to 60 bytes: mixed case, blanks, digits,
//            IMG_2024-06-01 (3).gif, Sjö & hav.gif in UTF-8
//   long     plain names of 1 to 8 kB
//   encoded  names of 8 to 18 bytes of which every byte is encoded in the page (0x80 to 0xFF)
//   quoted   quoted gallery names in a comma-separated list, ten names a line
//
// Usage: pixpage_make_list [SHAPE] COUNT LIST_FILE   (SHAPE is mixed when left out)
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "name_source.h"

namespace {

using pixpage::bench::NameSource;

std::string number(std::uint64_t value, std::size_t width = 0) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// A name and what follows it in the list, for the `index`th name of `count`.
using Entry = std::string (*)(NameSource& names, unsigned long index, unsigned long count);

std::string mixed(NameSource& names, unsigned long index, unsigned long count) {
  const std::string name = names.next();
  const auto kind = names.below(10);
  std::string line = kind == 0 ? "\"" + name + "\"" : kind == 1 ? "  " + name : name;
  // One name in five is followed by a comma rather than a line end.
  line += (names.below(5) == 0 && index + 1 < count) ? "," : "\r\n";
  return line;
}

std::string short_plain(NameSource&, unsigned long index, unsigned long) {
  return "p" + number(index, 7) + ".gif\r\n";
}

std::string photo(NameSource& names, unsigned long, unsigned long) {
  const std::string date = number(2000 + names.below(26)) + "-" + number(1 + names.below(12), 2) +
                           "-" + number(1 + names.below(28), 2);
  std::string name;
  switch (names.below(8)) {
    case 0:
      name = "IMG_" + date + " (" + number(1 + names.below(9)) + ").gif";
      break;
    case 1:
      name = "DSC" + number(names.below(100000), 5) + ".GIF";
      break;
    case 2:
      name = "Sj\xC3\xB6 & hav " + number(names.below(100)) + ".gif";
      break;
    case 3:
      name = "Semester " + number(2000 + names.below(26)) + " - dag " + number(names.below(30)) +
             ".gif";
      break;
    case 4:
      name = "Sk\xC3\xA4rmbild " + date + " " + number(names.below(24), 2) + "." +
             number(names.below(60), 2) + "." + number(names.below(60), 2) + ".gif";
      break;
    case 5:
      name = "Kalle och Stina i G\xC3\xB6teborg (" + number(names.below(20)) + ").GIF";
      break;
    case 6:
      name = "Vy fr\xC3\xA5n Kebnekaise i juli " + number(2000 + names.below(26)) + " - bild " +
             number(names.below(100)) + " av 100.gif";
      break;
    default:
      name = "Mormor " + number(names.below(1000)) + ".gif";
      break;
  }
  return name + "\r\n";
}

std::string long_plain(NameSource& names, unsigned long, unsigned long) {
  static constexpr std::string_view kWords[] = {"utsikt", "Sommar", "fjall_",    "Bild-", "2024",
                                                "hamnen", " ",      "STOCKHOLM", "katt",  "07"};
  const std::size_t length = 1024 + names.below(8181 - 1024 - 4 + 1);
  std::string name;
  while (name.size() < length) name += kWords[names.below(std::size(kWords))];
  name.resize(length);
  return name + ".gif\r\n";
}

std::string encoded(NameSource& names, unsigned long, unsigned long) {
  std::string name(8 + names.below(11), '\0');
  for (char& c : name) c = static_cast<char>(0x80 + names.below(0x80));
  return name + "\r\n";
}

std::string quoted(NameSource& names, unsigned long index, unsigned long count) {
  std::string entry = "\"" + names.next() + "\"";
  if (index + 1 < count) entry += index % 10 == 9 ? ",\r\n" : ",";
  return entry;
}

struct Shape {
  std::string_view name;
  Entry entry;
};
constexpr std::array<Shape, 6> kShapes = {{{"mixed", mixed},
                                           {"short", short_plain},
                                           {"photo", photo},
                                           {"long", long_plain},
                                           {"encoded", encoded},
                                           {"quoted", quoted}}};

}  // namespace

int main(int argc, char** argv) {
  const Shape* shape = &kShapes[0];
  if (argc == 4) {
    shape = nullptr;
    for (const Shape& s : kShapes) {
      if (s.name == argv[1]) shape = &s;
    }
    ++argv;
    --argc;
  }
  unsigned long count = 0;
  if (shape == nullptr || argc != 3 ||
      std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), count).ec != std::errc{}) {
    std::fputs("usage: pixpage_make_list [mixed|short|photo|long|encoded|quoted] COUNT LIST_FILE\n",
               stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  NameSource names;
  for (unsigned long i = 0; i < count; ++i) {
    const std::string entry = shape->entry(names, i, count);
    std::fwrite(entry.data(), 1, entry.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}

// The tool is linked as the build was configured: statically by default, so that a run starts
// without loading any library, and the shared copy beside it for what needs the dynamic loader.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace pixpage::testing {
namespace {

// Whether the executable names a program interpreter, which only a dynamically linked one does.
bool names_an_interpreter(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Elf64_Ehdr header{};
  if (bytes.size() < sizeof header) {
    ADD_FAILURE() << path << " is too short for an executable";
    return false;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << path;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr program{};
    const std::size_t at = header.e_phoff + i * std::size_t{header.e_phentsize};
    if (at + sizeof program > bytes.size()) break;
    std::memcpy(&program, bytes.data() + at, sizeof program);
    if (program.p_type == PT_INTERP) return true;
  }
  return false;
}

TEST(Linkage, TheToolIsLinkedAsConfigured) {
  EXPECT_EQ(names_an_interpreter(PIXPAGE_BINARY), !PIXPAGE_LINKED_STATICALLY);
  EXPECT_TRUE(names_an_interpreter(PIXPAGE_SHARED_BINARY));
}

}  // namespace
}  // namespace pixpage::testing

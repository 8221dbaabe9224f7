// Feeds arbitrary bytes as a list file through the list reader and the page writer, and stops
// the process at the first broken rule:
// - the run ends only at the end of the data, with error 5 or with error 62;
// - every name is at most 32,766 bytes and holds neither a NUL nor the end-of-file mark;
// - the number of names and of file reads is bounded by the length of the data;
// - the file is never read again once a read has returned no bytes;
// - the list size is the length of the data and asking for it does not move the reading;
// - the names do not depend on how the file system splits the data into reads, nor on the form
//   of the scans, and they and the end of the reading are those of the list rules read step by
//   step (support/list_rules.h);
// - each block is its pieces joined, with the name encoded as the page requires (checked
//   against the plain encoder of the tests, support/plain_page.h, apart from the writer's own,
//   with the rules of POSIX and of Windows, on a drive and on a share, with and without the
//   lead bytes of a code page), holds only ASCII in its attribute values and no more bytes from
//   0x80 up in its link text than the name, and is written in one call, back to back from the
//   first byte of the page; a block over 32,767 bytes fails with error 5 and writes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "generator/list_reader.h"
#include "generator/page_format.h"
#include "generator/page_writer.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "support/list_rules.h"
#include "support/plain_page.h"
#include "support/scan_forms.h"

namespace {

using pixpage::Failure;
using pixpage::ListReader;
using pixpage::PageWriter;
using pixpage::testing::plain_entry_block;
using pixpage::testing::plain_footer_block;
namespace platform = pixpage::platform;

constexpr int kBadFileDescriptor = 9;  // EBADF, without pulling the system headers in here
constexpr std::size_t kMaxName = 32766;
constexpr std::size_t kMaxBlock = 32767;

[[noreturn]] void broken(const char* rule) {
  std::fprintf(stderr, "broken rule: %s\n", rule);
  std::fflush(stderr);
  __builtin_trap();
}

void require(bool holds, const char* rule) {
  if (!holds) broken(rule);
}

// Hands the data out in reads whose sizes follow a small generator seeded by the caller.
class ChunkedFile final : public platform::File {
 public:
  // `seed` 0 gives reads of exactly `fixed` bytes (limited by the request); any other seed
  // gives sizes from 1 to 512 that change from read to read.
  ChunkedFile(std::string_view data, std::uint32_t seed, std::size_t fixed)
      : data_(data), state_(seed), fixed_(fixed) {}

  platform::IoResult read(std::span<char> buffer) override {
    require(!closed_, "read after close");
    require(!saw_end_, "read again after a read returned no bytes");
    ++reads_;
    const std::size_t left = data_.size() - position_;
    const std::size_t n = std::min({buffer.size(), left, next_size()});
    std::memcpy(buffer.data(), data_.data() + position_, n);
    position_ += n;
    if (n == 0) saw_end_ = true;
    return {static_cast<std::int64_t>(n), 0};
  }

  platform::IoResult seek(std::int64_t offset, platform::Whence whence) override {
    require(!closed_, "seek after close");
    std::int64_t base = 0;
    if (whence == platform::Whence::kCurrent) base = static_cast<std::int64_t>(position_);
    if (whence == platform::Whence::kEnd) base = static_cast<std::int64_t>(data_.size());
    const std::int64_t target = base + offset;
    require(target >= 0 && target <= static_cast<std::int64_t>(data_.size()),
            "seek outside the list file");
    position_ = static_cast<std::size_t>(target);
    return {target, 0};
  }

  platform::IoResult read_at(std::span<char> buffer, std::int64_t offset) const override {
    require(!closed_, "read after close");
    const std::size_t at = std::min(data_.size(), static_cast<std::size_t>(offset));
    const std::size_t n = std::min(buffer.size(), data_.size() - at);
    std::memcpy(buffer.data(), data_.data() + at, n);
    return {static_cast<std::int64_t>(n), 0};
  }

  platform::IoResult write_at(std::string_view, std::int64_t) override {
    broken("the list file was written");
  }
  int truncate() override { broken("the list file was emptied"); }
  int flush() override { broken("the list file was flushed"); }

  int close() override {
    closed_ = true;
    return 0;
  }

  std::size_t reads() const { return reads_; }
  std::size_t position() const { return position_; }

 private:
  std::size_t next_size() {
    if (state_ == 0) return fixed_;
    // xorshift32: cheap, and the same seed always gives the same sizes.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return 1 + state_ % 512;
  }

  std::string_view data_;
  std::uint32_t state_;
  std::size_t fixed_;
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
  bool saw_end_ = false;
  bool closed_ = false;
};

struct Write {
  std::int64_t offset;
  std::string bytes;
};

// The page file: remembers every write as it was handed over.
class RecordingFile final : public platform::File {
 public:
  explicit RecordingFile(std::vector<Write>& writes) : writes_(writes) {}

  platform::IoResult read(std::span<char>) override { return {0, kBadFileDescriptor}; }
  platform::IoResult read_at(std::span<char>, std::int64_t) const override {
    return {0, kBadFileDescriptor};
  }
  platform::IoResult seek(std::int64_t, platform::Whence) override { return {0, 0}; }
  int truncate() override { return 0; }
  int flush() override { return 0; }
  platform::IoResult write_at(std::string_view data, std::int64_t offset) override {
    writes_.push_back({offset, std::string{data}});
    return {static_cast<std::int64_t>(data.size()), 0};
  }
  int close() override { return 0; }

 private:
  std::vector<Write>& writes_;
};

class RecordingFileSystem final : public platform::FileSystem {
 public:
  std::vector<Write> writes;
  int opens = 0;

  platform::OpenResult open(std::string_view path, platform::Access access) override {
    require(path == PageWriter::kFileName, "the page writer opened another file");
    require(access == platform::Access::kReadWrite, "the page was not opened read-write");
    ++opens;
    return {&page_, 0};
  }
  platform::OpenResult create(std::string_view) override {
    broken("the page was created although it exists");
  }
  platform::OpenResult open_or_create(std::string_view) override {
    broken("the page was created although it exists");
  }
  int check_current_directory() override { return 0; }
  void write_standard_output(std::string_view) override {}
  bool has_windows_paths() const override { return windows; }
  std::string_view current_folder(std::span<char> out) const override {
    return {out.data(), folder.copy(out.data(), out.size())};
  }

  bool windows = false;
  std::string folder;

 private:
  RecordingFile page_{writes};
};

struct Outcome {
  std::vector<std::string> names;
  std::optional<std::uint16_t> error;  // the failure that ended the reading, if any
};

bool allowed_reading_error(std::uint16_t code) {
  return code == pixpage::error::kIllegalFunctionCall || code == pixpage::error::kInputPastEnd;
}

// The driver's loop over one list. `on_name` gets each name as soon as it is read and may end
// the run by returning false.
template <typename OnName>
Outcome read_list(std::string_view data, std::uint32_t seed, std::size_t fixed,
                  pixpage::ScanForm scans, OnName on_name) {
  ChunkedFile file(data, seed, fixed);
  ListReader reader(scans);
  reader.open(file);

  require(reader.size() == static_cast<std::int64_t>(data.size()), "list size is not the length");
  require(file.position() == 0 && file.reads() == 0, "list size moved the reading");

  Outcome outcome;
  // Every name but a failing one consumes at least one byte.
  const std::size_t max_steps = data.size() + 1;
  std::size_t steps = 0;
  try {
    while (!reader.at_end()) {
      require(++steps <= max_steps, "more names than the data can hold");
      const std::string_view name = reader.read_name();
      require(name.size() <= kMaxName, "name longer than 32,766 bytes");
      require(name.find('\0') == std::string_view::npos, "name holds a NUL");
      require(name.find('\x1A') == std::string_view::npos, "name holds the end-of-file mark");
      outcome.names.emplace_back(name);
      if (!on_name(outcome.names.back())) break;
    }
  } catch (const Failure& failure) {
    require(allowed_reading_error(failure.code), "reading failed with an unexpected error");
    outcome.error = failure.code;
  }
  // One read per byte at worst, and the one that finds the end.
  require(file.reads() <= data.size() + 1, "more reads than the data can need");
  reader.close();
  return outcome;
}

// Reads the list with varying read sizes and writes its page. The names read are returned; they
// stop early when a block could not be built.
Outcome check_page(std::string_view data, std::uint32_t seed, pixpage::ScanForm scans,
                   bool& block_failed) {
  RecordingFileSystem files;
  // Every other list is written as on Windows, in a folder on a drive or on a share; half of
  // those with their names kept in the bytes of a code page of characters of two bytes.
  files.windows = (seed & 1) != 0;
  files.folder = (seed & 2) != 0 ? "\\\\server\\my share\\pics" : "D:\\pics";
  const bool pairs = files.windows && (seed & 4) != 0;
  const pixpage::PathRules rules{
      files.windows, files.windows ? pixpage::root_of_folder(files.folder) : std::string_view{}};
  PageWriter writer(scans);
  writer.open(files);
  require(files.opens == 1, "the page was opened more than once");

  std::int64_t end = 0;  // offset just after the last block written
  std::size_t blocks = 0;
  block_failed = false;

  // `name` is the one the block is written for; none for the footer.
  auto expect_block = [&](const std::string& expected, std::string_view name, auto write) {
    if (expected.size() > kMaxBlock) {
      try {
        write();
      } catch (const Failure& failure) {
        require(failure.code == pixpage::error::kIllegalFunctionCall,
                "an oversized block failed with an error other than 5");
        require(files.writes.size() == blocks, "an oversized block was written");
        block_failed = true;
        return false;
      }
      broken("an oversized block was accepted");
    }
    write();
    require(files.writes.size() == blocks + 1, "a block was not written in exactly one call");
    const Write& got = files.writes.back();
    require(got.offset == end, "a block does not follow the one before it");
    require(got.bytes == expected, "a block is not its pieces joined");
    // Up to its last "> the attribute values; then the link text, where > is &gt;.
    const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    const std::size_t text = got.bytes.rfind("\">") + 2;
    require(std::none_of(got.bytes.begin(), got.bytes.begin() + static_cast<std::ptrdiff_t>(text),
                         high),
            "an attribute value is not ASCII");
    require(std::count_if(got.bytes.begin() + static_cast<std::ptrdiff_t>(text), got.bytes.end(),
                          high) <= std::count_if(name.begin(), name.end(), high),
            "the link text holds bytes from 0x80 up that the name does not");
    end += static_cast<std::int64_t>(expected.size());
    ++blocks;
    require(writer.write_position() == end + 1, "the write position is off");
    return true;
  };

  Outcome outcome = read_list(data, seed, 0, scans, [&](const std::string& name) {
    // Bytes of code page 932 that begin a character of two.
    static const pixpage::LeadBytes kLeadBytes932 = [] {
      pixpage::LeadBytes lead{};
      for (std::size_t byte = 0x81; byte <= 0xFC; ++byte) lead[byte] = byte <= 0x9F || byte >= 0xE0;
      return lead;
    }();
    const pixpage::LeadBytes& lead = pairs ? kLeadBytes932 : pixpage::kNoLeadBytes;
    return expect_block(plain_entry_block(name, rules, lead), name,
                        [&] { writer.write_entry(name, lead); });
  });

  if (!outcome.error && !block_failed) {
    // A date from the data, so that the stamp sees other days than today.
    const std::uint32_t mix = seed * 2654435761u;
    const platform::Date date{1980 + static_cast<int>(mix % 120), 1 + static_cast<int>(mix % 12),
                              1 + static_cast<int>((mix >> 8) % 31)};
    expect_block(plain_footer_block(date), "", [&] { writer.write_footer(date); });
  }
  writer.close();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data{reinterpret_cast<const char*>(bytes), size};
  // The first byte seeds the read sizes; it is still part of the list.
  std::uint32_t seed =
      0x9E3779B9u ^ (size > 0 ? bytes[0] : 0u) ^ static_cast<std::uint32_t>(size << 8);
  if (seed == 0) seed = 1;  // 0 would mean reads of one fixed size

  // The forms of the scans this processor runs: the page in one of them, drawn from the data,
  // the names read in whole blocks in the portable one and byte by byte in the widest.
  static const std::vector<pixpage::ScanForm> forms = pixpage::testing::scan_forms_here();
  bool block_failed = false;
  const Outcome varying = check_page(data, seed, forms[(seed >> 3) % forms.size()], block_failed);

  auto keep_going = [](const std::string&) { return true; };
  const Outcome whole_blocks =
      read_list(data, 0, ListReader::kBlockSize, forms.front(), keep_going);
  const Outcome single_bytes = read_list(data, 0, 1, forms.back(), keep_going);
  require(whole_blocks.names == single_bytes.names, "names depend on the read size");
  require(whole_blocks.error == single_bytes.error, "the ending depends on the read size");
  // The list rules are over bytes: a list with the UTF-8 mark is read as the bytes after it, and
  // one in UTF-16 is held to the rules by the decoding's own tests.
  if (!data.starts_with("\xFF\xFE") && !data.starts_with("\xFE\xFF")) {
    const std::string_view list_bytes = data.starts_with("\xEF\xBB\xBF") ? data.substr(3) : data;
    ChunkedFile rules_file(list_bytes, 0, ListReader::kBlockSize);
    const pixpage::testing::ListReading by_rules =
        pixpage::testing::read_by_the_list_rules(rules_file);
    require(whole_blocks.names == by_rules.names, "names differ from the list rules");
    require(whole_blocks.error.value_or(0) == by_rules.error,
            "the ending differs from the list rules");
  }
  if (block_failed) {
    require(varying.names.size() <= whole_blocks.names.size() &&
                std::equal(varying.names.begin(), varying.names.end(), whole_blocks.names.begin()),
            "names depend on varying read sizes");
  } else {
    require(varying.names == whole_blocks.names, "names depend on varying read sizes");
    require(varying.error == whole_blocks.error, "the ending depends on varying read sizes");
  }
  return 0;
}

// An in-memory file system for driving the reader, the writer and the run without a disk. Any
// call can be made to fail with a chosen errno, and every call is counted. It can also name its
// files as Windows does, in code pages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace pixpage::testing {

enum class Call {
  kCheckDirectory,
  kOpen,
  kCreate,
  kOpenOrCreate,
  kRead,
  kSeek,
  kWrite,
  kTruncate,
  kFlush,
  kClose
};

struct MemoryEntry {
  std::string bytes;
  bool writable = true;
  bool readable = true;
};

// One call as the code under test made it, in the order of the run.
struct LoggedCall {
  Call call;
  std::string path;         // the file the call was about; empty for the directory check
  std::size_t size = 0;     // bytes asked for by a read, handed over by a write
  std::int64_t offset = 0;  // where a write was to land, or a positioned read was to start
};

class MemoryFileSystem;

// An open file of a MemoryFileSystem: reads and writes go straight to its entry.
class MemoryFile final : public platform::File {
 public:
  MemoryFile(MemoryFileSystem& owner, std::string_view path, MemoryEntry& entry,
             platform::Access access);
  ~MemoryFile() override;
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  platform::IoResult read(std::span<char> buffer) override;
  platform::IoResult read_at(std::span<char> buffer, std::int64_t offset) const override;
  platform::IoResult seek(std::int64_t offset, platform::Whence whence) override;
  platform::IoResult write_at(std::string_view data, std::int64_t offset) override;
  int truncate() override;
  int flush() override;
  int close() override;

  bool is_open() const { return open_; }
  const MemoryEntry& entry() const { return entry_; }

 private:
  MemoryFileSystem& owner_;
  std::string_view path_;  // the key of the entry, which lives as long as the file system
  MemoryEntry& entry_;
  platform::Access access_;
  std::size_t position_ = 0;
  bool open_ = true;
};

class MemoryFileSystem final : public platform::FileSystem {
 public:
  // Decides, for the n-th call of the whole run (counted from 1), which errno it fails with;
  // 0 lets it through.
  using Fault = std::function<int(Call call, int n)>;

  std::map<std::string, MemoryEntry, std::less<>> files;
  Fault fault;
  // Largest number of bytes one read hands out, to try odd block boundaries.
  std::size_t max_read = SIZE_MAX;
  // Bytes a file can hold, like a disk that fills up: a write stores what fits below this size
  // and reports the short count.
  std::size_t max_file_size = SIZE_MAX;
  int calls = 0;
  int open_files = 0;
  // Every call in order, while record_calls is set. Tests that count allocations turn it off,
  // since keeping the log allocates.
  bool record_calls = true;
  std::vector<LoggedCall> log;
  // The entry that standard output writes into, if any: once it is opened, standard output
  // gets nothing.
  std::string standard_output;
  // Where what reaches standard output is appended; it is dropped while this is null. Given room
  // beforehand, appending allocates nothing.
  std::string* output = nullptr;

  // A Windows file system as the reading of a name sees it, where `windows_paths` is set: its
  // code pages, the characters of a few bytes in each (what MultiByteToWideChar gives for
  // them, a lead byte and the byte after it taken together), the current folder, and the files:
  // names_a_file finds a name among `files`, and every name it is asked after is in `queried`.
  bool windows_paths = false;
  platform::CodePages code_page_numbers;
  std::map<std::pair<unsigned, std::string>, std::string> characters;
  std::map<unsigned, std::string> lead_bytes;  // each code page's, as a string of them
  std::string folder;
  std::vector<std::string> queried;

  platform::OpenResult open(std::string_view path, platform::Access access) override;
  platform::OpenResult create(std::string_view path) override;
  platform::OpenResult open_or_create(std::string_view path) override;
  int check_current_directory() override;
  bool has_windows_paths() const override { return windows_paths; }
  platform::CodePages code_pages() const override { return code_page_numbers; }
  std::string_view to_utf8(unsigned code_page, std::string_view bytes,
                           std::span<char> out) const override;
  bool is_lead_byte(unsigned code_page, unsigned char byte) const override;
  bool names_a_file(std::string_view name) override;
  std::string_view current_folder(std::span<char> out) const override;
  void write_standard_output(std::string_view bytes) override {
    if (output != nullptr && !opened_standard_output_) *output += bytes;
  }

  // Counts and logs the call and returns the errno it must fail with, or 0.
  int next_fault(Call call, std::string_view path = {}, std::size_t size = 0,
                 std::int64_t offset = 0);

  // The logged calls of one kind, optionally only those on `path`.
  std::vector<LoggedCall> calls_of(Call call, std::string_view path = {}) const;

 private:
  // Opens the entry in a free slot, as the real file system does, so that opening a file
  // allocates nothing; EMFILE when every slot holds an open file.
  platform::OpenResult open_entry(std::string_view path, MemoryEntry& entry,
                                  platform::Access access);

  std::array<std::optional<MemoryFile>, 8> slots_;
  bool opened_standard_output_ = false;
};

}  // namespace pixpage::testing

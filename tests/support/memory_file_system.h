// An in-memory file system for driving the reader, the writer and the run without a disk. Any
// call can be made to fail with a chosen errno, and every call is counted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace pixpage::testing {

enum class Call { kCheckDirectory, kOpen, kCreate, kRead, kSeek, kWrite, kClose };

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
  std::int64_t offset = 0;  // where a write was to land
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

  platform::OpenResult open(std::string_view path, platform::Access access) override;
  platform::OpenResult create(std::string_view path) override;
  int check_current_directory() override;

  // Counts and logs the call and returns the errno it must fail with, or 0.
  int next_fault(Call call, std::string_view path = {}, std::size_t size = 0,
                 std::int64_t offset = 0);

  // The logged calls of one kind, optionally only those on `path`.
  std::vector<LoggedCall> calls_of(Call call, std::string_view path = {}) const;
};

}  // namespace pixpage::testing

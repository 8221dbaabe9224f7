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

// One call as the file system saw it: what was asked, and of which file ("" for the current
// directory).
struct CallRecord {
  Call call;
  std::string path;
  friend bool operator==(const CallRecord&, const CallRecord&) = default;
};

struct MemoryEntry {
  std::string bytes;
  bool writable = true;
  bool readable = true;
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
  // Every call in order, while record_calls is set.
  bool record_calls = false;
  std::vector<CallRecord> log;

  platform::OpenResult open(std::string_view path, platform::Access access) override;
  platform::OpenResult create(std::string_view path) override;
  int check_current_directory() override;

  // Counts the call and returns the errno it must fail with, or 0.
  int next_fault(Call call, std::string_view path = {});
};

}  // namespace pixpage::testing

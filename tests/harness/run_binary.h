// Runs the built tool as a user would: in a directory of its own, with standard output
// captured and no terminal.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/child_process.h"

namespace pixpage::testing {

// Runs `argv` (the tool by default) with `dir` as its current directory, standard input from
// /dev/null and standard output into a pipe. A run still going after `limit` is killed and fails
// the test with what it printed (harness/child_process.h).
RunResult run_in(const std::filesystem::path& dir, std::vector<std::string> argv = {},
                 std::chrono::milliseconds limit = kRunLimit);

// As run_in, but standard output and standard error go into a pipe whose reading end is
// already closed, so every write to them fails; `output` stays empty.
RunResult run_with_closed_output(const std::filesystem::path& dir,
                                 std::vector<std::string> argv = {},
                                 std::chrono::milliseconds limit = kRunLimit);

// A fresh directory that is removed again when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// A list of `names` names PICTURE0.GIF, PICTURE1.GIF, ..., each ended by CR LF.
std::string picture_list(int names);
// The page of a run alone, redirected, over `list`.
std::string page_alone(const std::string& list);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pixpage::testing

/*
 * Runs a program with its standard output on a pipe, and supplies the temporary directories and
 * files that tests feed it. run_in() starts the child, reads until the pipe closes and only then
 * waits for the end, because a child that filled an unread pipe would block and never finish.
 * Reading and waiting share one deadline. Setup errors throw, whereas a timeout is reported
 * through fail_if_timed_out() and still returns a result.
 */
#include "harness/run_binary.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pixpage::testing {

namespace {

// Starts `argv` (the tool by default) in `dir` with standard output and standard error on
// `output`, which the parent then closes; the child does not keep `parent_end`.
pid_t start_in(const std::filesystem::path& dir, std::vector<std::string>& argv, int output,
               int parent_end) {
  // Filled in through the reference, so that the caller's timeout message names the command that
  // really ran.
  if (argv.empty()) argv.push_back(PIXPAGE_BINARY);
  // The parent's copy of the writing end is closed after the start; while it stayed open,
  // read_until_closed() would never see the end of the output.
  const pid_t pid = start_child(argv, {.dir = dir, .output = output, .close = parent_end});
  ::close(output);
  return pid;
}

std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point deadline) {
  // Rounded up, so 0.4 ms left gives 1 ms and zero means the deadline has passed. The clamp
  // matters because poll takes a negative timeout as no limit.
  return std::max(std::chrono::milliseconds{0}, std::chrono::ceil<std::chrono::milliseconds>(
                                                    deadline - std::chrono::steady_clock::now()));
}

// What `from` gives until every writer has closed it, or until `deadline`.
std::string read_until_closed(int from, std::chrono::steady_clock::time_point deadline) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    // Worked out anew each round, so that neither interrupted calls nor a steady stream of output
    // can stretch the limit.
    const std::chrono::milliseconds left = left_until(deadline);
    if (left.count() == 0) break;
    pollfd ready{from, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means that the last writer has closed the pipe.
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

RunResult run_with_closed_output(const std::filesystem::path& dir, std::vector<std::string> argv,
                                 std::chrono::milliseconds limit) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  ::close(pipe_fds[0]);
  // The reading end is closed before the start, so even the child's first write finds no reader.
  // That leaves no parent's end for the child to drop, hence the -1.
  const RunResult result = wait_for_child(start_in(dir, argv, pipe_fds[1], -1), limit);
  fail_if_timed_out(result, argv, limit);
  return result;
}

RunResult run_in(const std::filesystem::path& dir, std::vector<std::string> argv,
                 std::chrono::milliseconds limit) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const pid_t pid = start_in(dir, argv, pipe_fds[1], pipe_fds[0]);
  // Anything the child started that still holds the pipe keeps this reading, up to the deadline,
  // even after the child itself has ended.
  std::string output = read_until_closed(pipe_fds[0], deadline);
  // Gets only what the reading left over: with a limit of 1 s and 300 ms spent reading, 700 ms.
  RunResult result = wait_for_child(pid, left_until(deadline));
  // What a killed run left in the pipe.
  if (result.timed_out) output += read_ready(pipe_fds[0]);
  ::close(pipe_fds[0]);
  result.output = std::move(output);
  fail_if_timed_out(result, argv, limit);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pixpage-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a modifiable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the directory, and removing its entries needs them
  // back. Errors go into `ignored` because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  write_file(path_ / name, bytes);
}

std::string TempDir::read(std::string_view name) const {
  return read_file(path_ / name);
}

bool TempDir::exists(std::string_view name) const {
  return std::filesystem::exists(path_ / name);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string picture_list(int names) {
  std::string list;
  // picture_list(2) gives "PICTURE0.GIF\r\nPICTURE1.GIF\r\n"; zero gives an empty string.
  for (int i = 0; i < names; ++i) list += "PICTURE" + std::to_string(i) + ".GIF\r\n";
  return list;
}

std::string page_alone(const std::string& list) {
  TempDir dir;
  dir.write("giffar.txt", list);
  // The result is not looked at: a run that leaves no page shows when the read below throws.
  run_in(dir.path());
  return dir.read("mygifs.htm");
}

}  // namespace pixpage::testing

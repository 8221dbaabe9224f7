// What the built tool asks of the system, seen through strace: the list read in blocks of 512
// bytes, one positioned write per block of the page, the page flushed to its device before the
// message (a device as the page is not), and a page never touched for a short list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/run_binary.h"

namespace pixpage::testing {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";

struct SystemCall {
  std::string name;
  std::vector<std::string> args;  // as strace prints them, strings cut to nothing
  long long result = 0;
  std::string line;

  bool on(std::string_view file) const {
    return !args.empty() && args[0].find(std::string{file} + ">") != std::string::npos;
  }
};

// One line of strace output: "[pid ]name(args) = result[ ...]"; other lines give nothing.
std::optional<SystemCall> parse_line(const std::string& line) {
  std::size_t at = 0;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
  if (at > 0) {
    if (at == line.size() || line[at] != ' ') return std::nullopt;
    while (at < line.size() && line[at] == ' ') ++at;
  }
  const std::size_t name_start = at;
  while (at < line.size() &&
         (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_')) {
    ++at;
  }
  // strace pads a short call with spaces so that " = " starts in column 40: the line of a
  // write to a pipe whose inode number has five digits is short, as on a freshly booted machine.
  const std::size_t equals = line.rfind(" = ");
  const std::size_t close =
      equals == std::string::npos ? std::string::npos : line.find_last_not_of(' ', equals);
  if (at == name_start || at == line.size() || line[at] != '(' || close == std::string::npos ||
      close < at || line[close] != ')') {
    return std::nullopt;
  }
  const std::string result = line.substr(equals + 3);
  if (result.empty() ||
      !(std::isdigit(static_cast<unsigned char>(result[0])) || result[0] == '-')) {
    return std::nullopt;
  }
  SystemCall call{line.substr(name_start, at - name_start), {}, std::stoll(result), line};
  const std::string args = line.substr(at + 1, close - at - 1);
  for (std::size_t start = 0; start <= args.size();) {
    const std::size_t comma = std::min(args.find(", ", start), args.size());
    call.args.push_back(args.substr(start, comma - start));
    start = comma + 2;
  }
  return call;
}

TEST(StraceLines, CallNameArgumentsAndResult) {
  struct Case {
    std::string line;
    std::optional<SystemCall> call;  // without its line
  };
  const std::vector<Case> cases{
      {"7884  write(1<pipe:[587350]>, \"\"..., 57) = 57",
       SystemCall{"write", {"1<pipe:[587350]>", "\"\"...", "57"}, 57, ""}},
      {"12    write(1<pipe:[58735]>, \"\"..., 57)  = 57",
       SystemCall{"write", {"1<pipe:[58735]>", "\"\"...", "57"}, 57, ""}},
      {"12    write(1<pipe:[5873]>, \"\"..., 57)   = 57",
       SystemCall{"write", {"1<pipe:[5873]>", "\"\"...", "57"}, 57, ""}},
      {"close(4</t/mygifs.htm>)           = 0", SystemCall{"close", {"4</t/mygifs.htm>"}, 0, ""}},
      {"openat(AT_FDCWD</t>, \"mygifs.htm\", O_RDWR) = -1 ENOENT (No such file or directory)",
       SystemCall{"openat", {"AT_FDCWD</t>", "\"mygifs.htm\"", "O_RDWR"}, -1, ""}},
      {"7884  exit_group(0)                     = ?", std::nullopt},
      {"7884  +++ exited with 0 +++", std::nullopt},
      {"7884  write(1<pipe:[5873]>, \"\"..., 57 <unfinished ...>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<SystemCall> call = parse_line(c.line);
    ASSERT_EQ(call.has_value(), c.call.has_value());
    if (!call) continue;
    EXPECT_EQ(call->name, c.call->name);
    EXPECT_EQ(call->args, c.call->args);
    EXPECT_EQ(call->result, c.call->result);
  }
}

std::vector<SystemCall> parse_trace(const std::string& trace) {
  std::vector<SystemCall> calls;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    if (std::optional<SystemCall> call = parse_line(line)) calls.push_back(std::move(*call));
  }
  return calls;
}

class SystemCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    if (run_in(dir_.path(), {kStrace, "-o", "/dev/null", "/bin/true"}).exit_status != 0)
      GTEST_SKIP() << "strace cannot trace here";
  }

  std::vector<SystemCall> run_traced(const std::string& list) {
    dir_.write("giffar.txt", list);
    // A sanitized build's leak checker cannot run under a tracer.
    const RunResult result =
        run_in(dir_.path(), {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", kStrace, "-qq", "-f",
                             "-y", "-s", "0", "-o", "trace.txt", PIXPAGE_BINARY});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(dir_.read("giffar.txt"), list);
    return parse_trace(dir_.read("trace.txt"));
  }

  // The trace a failed check was made on, for the log.
  void TearDown() override {
    if (HasFailure() && dir_.exists("trace.txt")) {
      std::cout << "strace output:\n" << dir_.read("trace.txt");
    }
  }

  TempDir dir_;
};

TEST_F(SystemCalls, ListInBlocksOf512AndOnePositionedWritePerBlock) {
  std::string list;
  while (list.size() < 1300) list += "picture-" + std::to_string(list.size()) + ".gif\r\n";
  list.resize(1298);
  list += "\r\n";
  const auto names = static_cast<std::size_t>(std::count(list.begin(), list.end(), '\r'));

  const std::vector<SystemCall> calls = run_traced(list);
  std::vector<long long> list_reads;
  std::vector<SystemCall> page_writes;
  std::vector<SystemCall> output_writes;
  // Where in the run the page's last write, its flush, the message and its close stand.
  std::vector<std::size_t> page_flushes;
  std::size_t last_page_write = 0;
  std::size_t message = 0;
  std::size_t page_close = 0;
  for (std::size_t at = 0; at < calls.size(); ++at) {
    const SystemCall& call = calls[at];
    if (call.on("giffar.txt")) {
      if (call.name == "read") {
        ASSERT_EQ(call.args.size(), 3u) << call.line;
        EXPECT_EQ(call.args[2], "512") << call.line;
        list_reads.push_back(call.result);
      }
      EXPECT_TRUE(call.name == "read" || call.name == "lseek" || call.name == "close" ||
                  call.name.find("stat") != std::string::npos)
          << call.line;
    }
    if (call.on("mygifs.htm")) {
      if (call.name == "pwrite64") page_writes.push_back(call), last_page_write = at;
      if (call.name == "fdatasync") page_flushes.push_back(at);
      if (call.name == "close") page_close = at;
      EXPECT_TRUE(call.name == "pwrite64" || call.name == "fdatasync" || call.name == "close" ||
                  call.name == "ftruncate" || call.name.find("stat") != std::string::npos)
          << call.line;
    }
    if ((call.name == "write" || call.name == "writev") && call.args[0].rfind("1<", 0) == 0) {
      output_writes.push_back(call);
      message = at;
    }
  }
  EXPECT_EQ(list_reads, (std::vector<long long>{512, 512, 276, 0}));

  ASSERT_EQ(page_writes.size(), names + 1);  // the entry blocks and the footer
  long long offset = 0;
  for (const SystemCall& write : page_writes) {
    ASSERT_EQ(write.args.size(), 4u) << write.line;
    EXPECT_EQ(write.args[3], std::to_string(offset)) << write.line;
    EXPECT_EQ(write.args[2], std::to_string(write.result)) << write.line;
    offset += write.result;
  }
  EXPECT_EQ(static_cast<std::size_t>(offset), dir_.read("mygifs.htm").size());

  ASSERT_EQ(output_writes.size(), 1u);  // the message line in one piece
  EXPECT_EQ(output_writes[0].result, 57);

  // The whole page is on the disk before the message says it can be viewed.
  ASSERT_EQ(page_flushes.size(), 1u);
  EXPECT_LT(last_page_write, page_flushes[0]);
  EXPECT_LT(page_flushes[0], message);
  EXPECT_LT(message, page_close);
}

// A page that is a device keeps nothing to flush: the null device takes the blocks and the run
// ends as usual, without a flush.
TEST_F(SystemCalls, PageThatIsADeviceIsNotFlushed) {
  std::filesystem::create_symlink("/dev/null", dir_.path() / "mygifs.htm");
  for (const SystemCall& call : run_traced("a.gif\r\n")) {
    EXPECT_TRUE(call.name.find("sync") == std::string::npos) << call.line;
  }
  EXPECT_EQ(std::filesystem::read_symlink(dir_.path() / "mygifs.htm"), "/dev/null");
}

TEST_F(SystemCalls, ShortListNeverReachesThePage) {
  for (const char* list : {"", "a.gi"}) {
    SCOPED_TRACE(list);
    for (const SystemCall& call : run_traced(list)) {
      EXPECT_EQ(call.line.find("mygifs"), std::string::npos) << call.line;
      if (call.on("giffar.txt")) {
        EXPECT_NE(call.name, "read") << call.line;  // decided on the size alone
      }
    }
    EXPECT_FALSE(dir_.exists("mygifs.htm"));
  }
}

}  // namespace
}  // namespace pixpage::testing

// The built tool with memory running out at every point of its life: under a sweep of data and
// address-space limits (prlimit), and with the k-th allocation of the process refused, once or
// from then on, by an allocator preloaded into the shared copy of the tool. Redirected and on a
// pseudo-terminal, a run either completes exactly or reports "Out of memory" and ends with its
// status; it is never ended by a signal, and the terminal is handed back as it was.
//
// Below some limit the process cannot even be started: the loader cannot map the libraries or
// the C library's start-up cannot set itself up, before the program's first step. Such a run is
// told apart by tracing it: the program's first step asks whether standard input is a terminal,
// and such a run never gets there.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "fault/fault_env.h"
#include "harness/child_process.h"
#include "harness/played_terminal.h"
#include "harness/run_binary.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kList = "a.gif\r\nb.gif\r\n";
const std::string kOldPage = "an older page";
const std::string kWritten = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.\r\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A zone whose date differs from the UTC date now, so that a run that fell back to UTC for
// want of memory to load its zone shows in the footer.
std::string zone_off_utc() {
  const time_t now = ::time(nullptr);
  struct tm utc {};
  ::gmtime_r(&now, &utc);
  const std::string zone = utc.tm_hour >= 10 ? "Pacific/Kiritimati" : "Etc/GMT+12";
  return fs::exists("/usr/share/zoneinfo/" + zone) ? zone : "";
}

struct Outcome {
  int status = -1;
  int signal = 0;
  std::string output;
  std::string page;
  std::string list;
};

// What a run left behind in `dir`, which it was started in with the list and the old page.
Outcome outcome_of(const RunResult& result, const TempDir& dir) {
  return {result.exit_status, result.signal, result.output, dir.read("mygifs.htm"),
          dir.read("giffar.txt")};
}

// The tool's own outcomes: the page written exactly, or the report with nothing changed.
bool completed(const Outcome& o, const std::string& page, const std::string& message) {
  return o.status == 0 && o.output == message && o.page == page && o.list == kList;
}
bool reported(const Outcome& o, const std::string& report) {
  return o.status == 7 && o.output == report && o.page == kOldPage && o.list == kList;
}

class MemoryLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized)
      GTEST_SKIP() << "the sanitizers own the allocator and reserve memory of their own";
    prlimit_ = find_program("prlimit");
    strace_ = find_program("strace");
    if (!prlimit_ || !strace_) GTEST_SKIP() << "needs prlimit (util-linux) and strace";
    zone_ = zone_off_utc();
    reference_ = run_fresh({PIXPAGE_BINARY});
    ASSERT_EQ(reference_.status, 0) << reference_.output;
    ASSERT_EQ(reference_.output, kWritten);
  }

  // The environment of a run: the zone, and what else is given.
  std::vector<std::string> with_env(std::vector<std::string> env,
                                    const std::vector<std::string>& argv) const {
    std::vector<std::string> command{"/usr/bin/env"};
    if (!zone_.empty()) command.push_back("TZ=" + zone_);
    command.insert(command.end(), env.begin(), env.end());
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
  }

  Outcome run_fresh(const std::vector<std::string>& argv, std::vector<std::string> env = {}) {
    TempDir dir;
    dir.write("giffar.txt", kList);
    dir.write("mygifs.htm", kOldPage);
    return outcome_of(run_in(dir.path(), with_env(std::move(env), argv)), dir);
  }

  // Whether `argv` reaches the program's first step, by a trace of the same run.
  bool reaches_the_program(const std::vector<std::string>& argv) {
    TempDir dir;
    dir.write("giffar.txt", kList);
    const fs::path trace = dir.path() / "trace";
    std::vector<std::string> traced{strace_->string(), "-f", "-qq",         "-e",
                                    "trace=ioctl",     "-o", trace.string()};
    const std::vector<std::string> command = with_env({}, argv);
    traced.insert(traced.end(), command.begin(), command.end());
    run_in(dir.path(), traced);
    return read_file(trace).find("ioctl(0, TCGETS") != std::string::npos;
  }

  // Runs the tool under each of `limits` (bytes, for prlimit's `option`) and checks every
  // outcome; returns the lowest limit from which every run reached the program.
  long sweep(const std::string& option, const std::string& tool, const std::vector<long>& limits) {
    long start = -1;
    for (long limit : limits) {
      const std::vector<std::string> argv{prlimit_->string(), option + "=" + std::to_string(limit),
                                          tool};
      const Outcome o = run_fresh(argv);
      if (completed(o, reference_.page, kWritten) || reported(o, report("Out of memory", "0001"))) {
        if (start < 0) start = limit;
        continue;
      }
      SCOPED_TRACE(option + "=" + std::to_string(limit) + " " + tool);
      EXPECT_FALSE(reaches_the_program(argv))
          << "status " << o.status << ", signal " << o.signal << ", output " << o.output;
      EXPECT_EQ(o.list, kList);
      EXPECT_EQ(o.page, kOldPage);
      EXPECT_EQ(o.output.find("PIXPAGE"), std::string::npos);
      start = -1;
    }
    return start;
  }

  // Runs `argv` in a fresh directory on a pseudo-terminal that the test plays: it answers the
  // cursor query, and presses a key at the return prompt. The modes of the terminal after the
  // run are compared with those before.
  Outcome run_on_terminal(const std::vector<std::string>& argv, bool& modes_kept) {
    TempDir dir;
    dir.write("giffar.txt", kList);
    dir.write("mygifs.htm", kOldPage);
    // Raw output bytes make the expected strings plain: no CR added before each LF.
    termios before = fresh_terminal_modes();
    before.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    PlayedTerminal terminal(25, 80);
    terminal.start(with_env({}, argv), dir.path(), before);
    const bool ended = terminal.play_until([&] {
      // Keys typed before the wait begins are thrown away: a key goes on every round until the
      // tool has taken one.
      if (terminal.output().find("Hit any key to return to system") != std::string::npos) {
        terminal.type("x");
      }
      return terminal.ended();
    });
    if (!ended) {
      terminal.signal(SIGKILL);
      terminal.play_until([&] { return terminal.ended(); });
    }
    // What the tool wrote just before it ended may still wait in the terminal.
    terminal.show_ready();
    const termios after = terminal.modes();
    modes_kept = after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag &&
                 after.c_lflag == before.c_lflag && after.c_cc[VMIN] == before.c_cc[VMIN] &&
                 after.c_cc[VTIME] == before.c_cc[VTIME];
    const RunResult result = terminal.result().value_or(RunResult{});
    return {result.exit_status, result.signal, terminal.output(), dir.read("mygifs.htm"),
            dir.read("giffar.txt")};
  }

  // A run on the terminal: the page written and the closing message on the screen, or the
  // report and the return prompt with nothing changed; the terminal's modes as they were.
  void expect_terminal_outcome(const std::vector<std::string>& argv, bool may_not_start) {
    bool modes_kept = false;
    const Outcome o = run_on_terminal(argv, modes_kept);
    EXPECT_TRUE(modes_kept) << "the terminal was not handed back as it was";
    const bool done = o.status == 0 && o.page == reference_.page &&
                      o.output.find("Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.") !=
                          std::string::npos;
    const bool failed = o.status == 7 && o.page == kOldPage &&
                        o.output.find(
                            "\r\nOut of memory in module PIXPAGE  at address 5049:0001\r\n\r\n"
                            "Hit any key to return to system") != std::string::npos;
    EXPECT_EQ(o.list, kList);
    if (done || failed) return;
    EXPECT_TRUE(may_not_start && !reaches_the_program(argv))
        << "status " << o.status << ", signal " << o.signal << ", shown " << o.output;
    EXPECT_EQ(o.page, kOldPage);
  }

  std::optional<fs::path> prlimit_;
  std::optional<fs::path> strace_;
  std::string zone_;
  Outcome reference_;
};

std::vector<long> steps(long from, long to, long step) {
  std::vector<long> limits;
  for (long limit = from; limit <= to; limit += step) limits.push_back(limit);
  return limits;
}

TEST_F(MemoryLimits, DataAndAddressSpaceLimitsFromNothingUpward) {
  struct Sweep {
    std::string option;
    std::string tool;
    std::vector<long> limits;
    long start_at_most;  // the process starts from this limit on, on this machine at least
  };
  const std::vector<Sweep> sweeps{
      {"--data", PIXPAGE_BINARY, steps(0, 1 << 20, 8 << 10), 512 << 10},
      {"--data", PIXPAGE_SHARED_BINARY, steps(0, 1 << 20, 8 << 10), 512 << 10},
      {"--as", PIXPAGE_BINARY, steps(0, 16 << 20, 128 << 10), 4 << 20},
      {"--as", PIXPAGE_SHARED_BINARY, steps(0, 16 << 20, 128 << 10), 12 << 20},
  };
  for (const Sweep& s : sweeps) {
    SCOPED_TRACE(s.option + " " + s.tool);
    const long start = sweep(s.option, s.tool, s.limits);
    RecordProperty(s.option + " " + fs::path(s.tool).filename().string(), std::to_string(start));
    EXPECT_GE(start, 0) << "not even the highest limit let the tool run";
    EXPECT_LE(start, s.start_at_most);
  }
}

// The same on a terminal, around the limits where the process starts and the zone is loaded.
TEST_F(MemoryLimits, LimitsOnATerminal) {
  for (const auto& [option, tool, from, to, step] :
       std::vector<std::tuple<std::string, std::string, long, long, long>>{
           {"--data", PIXPAGE_BINARY, 160 << 10, 320 << 10, 16 << 10},
           {"--data", PIXPAGE_SHARED_BINARY, 160 << 10, 320 << 10, 16 << 10},
           {"--as", PIXPAGE_BINARY, 1 << 20, 2 << 20, 128 << 10},
           {"--as", PIXPAGE_SHARED_BINARY, 5 << 20, 7 << 20, 256 << 10},
       }) {
    for (long limit = from; limit <= to; limit += step) {
      SCOPED_TRACE(option + "=" + std::to_string(limit) + " " + tool);
      expect_terminal_outcome({prlimit_->string(), option + "=" + std::to_string(limit), tool},
                              true);
    }
  }
}

// The k-th allocation of the process refused, for every k the process makes, once and from
// then on: in the loader, in the runtimes' start-up and in the run.
TEST_F(MemoryLimits, EveryAllocationRefusedOnceOrFromThenOn) {
  for (bool from_then_on : {false, true}) {
    bool reached = true;
    for (int k = 1; reached && k < 200; ++k) {
      SCOPED_TRACE((from_then_on ? "from allocation " : "allocation ") + std::to_string(k));
      TempDir dir;
      dir.write("giffar.txt", kList);
      dir.write("mygifs.htm", kOldPage);
      const fs::path note = dir.path() / "refused";
      const RunResult result = run_in(
          dir.path(), with_env({"LD_PRELOAD=" + std::string(REFUSING_ALLOCATOR),
                                "REFUSED_ALLOCATION=" + std::to_string(k),
                                "REFUSE_FROM_THEN_ON=" + std::string(from_then_on ? "1" : "0"),
                                "REFUSAL_NOTE=" + note.string()},
                               {PIXPAGE_SHARED_BINARY}));
      reached = fs::exists(note);
      const Outcome o = outcome_of(result, dir);
      EXPECT_TRUE(completed(o, reference_.page, kWritten) ||
                  reported(o, report("Out of memory", "0001")))
          << "status " << o.status << ", signal " << o.signal << ", output " << o.output
          << ", page " << o.page;
    }
    EXPECT_FALSE(reached) << "more allocations than the sweep tried";
  }
}

TEST_F(MemoryLimits, EveryAllocationRefusedOnATerminal) {
  TempDir notes;
  for (bool from_then_on : {false, true}) {
    bool reached = true;
    for (int k = 1; reached && k < 200; ++k) {
      SCOPED_TRACE((from_then_on ? "from allocation " : "allocation ") + std::to_string(k));
      const fs::path note = notes.path() / ("refused-" + std::to_string(k));
      fs::remove(note);
      expect_terminal_outcome({"/usr/bin/env", "LD_PRELOAD=" + std::string(REFUSING_ALLOCATOR),
                               "REFUSED_ALLOCATION=" + std::to_string(k),
                               "REFUSE_FROM_THEN_ON=" + std::string(from_then_on ? "1" : "0"),
                               "REFUSAL_NOTE=" + note.string(), PIXPAGE_SHARED_BINARY},
                              false);
      reached = fs::exists(note);
    }
    EXPECT_FALSE(reached) << "more allocations than the sweep tried";
  }
}

}  // namespace
}  // namespace pixpage::testing

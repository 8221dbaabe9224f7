// The terminal of standard output on POSIX: its size, where its cursor stands, and its share
// among the runs on it.
//
//   What arrives        the bytes read while the run listens for an answer: keys typed
//                       meanwhile, then the answer; a stop that gives the terminal to another
//                       run ends the listening.
//   The keys restored   what was read besides the answer goes back into the input (TIOCSTI).
//   The screen          control sequences on standard output.
//   The terminal        the start and the hold before each line, in the terminal session
//                       (terminal_session_posix.h); the restore lets it go.
//   The cursor question in the foreground only, in modes without line editing or echo (a level
//                       of the session's modes, which the signal handlers restore); the
//                       signals that end or stop the process wait until the answer is in.
//   The late answer     an answer past its deadline is waited for at the end, within its limit,
//                       and taken out of the input before the shell reads it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/ansi_sequences.h"
#include "platform/process.h"
#include "platform/signals_blocked_posix.h"
#include "platform/terminal.h"
#include "platform/terminal_session_posix.h"
#include "platform/write_all_posix.h"

namespace pixpage::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may take to say where its cursor is before the run goes on without.
constexpr std::chrono::milliseconds kCursorQueryDeadline{500};
// Until when, counted from the question, a late answer is still waited for at the end, so
// that it is not left for the shell to read.
constexpr std::chrono::milliseconds kLateAnswerLimit{2000};

// ---- What arrives ----

// What the terminal sent while the tool listened for its answer: keys typed meanwhile, and
// the answer's own bytes at the end once it is complete. The input queue of a terminal holds
// no more than this.
class Arrivals {
 public:
  bool full() const { return size_ == bytes_.size(); }
  bool empty() const { return size_ == 0; }
  void add(char byte) {
    if (!full()) bytes_[size_++] = byte;
  }
  // The answer, once its last byte has arrived; its bytes are dropped, the keys stay.
  std::optional<TrailingReport> take_answer() {
    const std::optional<TrailingReport> found = cursor_report_at_end({bytes_.data(), size_});
    if (found) size_ -= found->length;
    return found;
  }
  std::string_view keys() const { return {bytes_.data(), size_}; }
  void clear() { size_ = 0; }

 private:
  std::array<char, 4096> bytes_{};
  std::size_t size_ = 0;
};

// Reads what `tty` sends, one byte at a time so that nothing behind the answer is taken,
// until the answer is complete or `until` has passed. A stop that gives the terminal to another
// run ends the wait: what comes now is not this run's to read.
std::optional<TrailingReport> listen_for_answer(int tty, Clock::time_point until, Arrivals& arrived,
                                                const TerminalSession& session) {
  for (;;) {
    if (std::optional<TrailingReport> answer = arrived.take_answer()) return answer;
    if (arrived.full() || session.lost()) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd ready{tty, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char byte = 0;
    const ssize_t n = ::read(tty, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    arrived.add(byte);
  }
}

// ---- The keys restored ----

int bytes_waiting(int tty) {
  int waiting = 0;
  if (::ioctl(tty, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

// Keys read while listening go back into the input, in the order typed, where the system
// lets a process do that (TIOCSTI); elsewhere they are lost.
void restore_keys(int tty, Arrivals& arrived) {
  if (arrived.empty()) return;
  // Keys typed after the answer are still waiting; taken too, they keep their place.
  while (!arrived.full() && bytes_waiting(tty) > 0) {
    char byte = 0;
    if (::read(tty, &byte, 1) != 1) break;
    arrived.add(byte);
  }
  for (char key : arrived.keys()) {
    if (::ioctl(tty, TIOCSTI, &key) != 0) break;
  }
  arrived.clear();
}

// ---- The screen ----

// The screen operations as control sequences on standard output.
class StandardOutputScreen final : public AnsiScreen {
 protected:
  void emit(std::string_view bytes) override { write_standard_output(bytes); }
};

// ---- The terminal ----

class PosixTerminal final : public Terminal {
 public:
  explicit PosixTerminal(TerminalSession& session) : session_(session) {}

  ScreenStart start() override {
    addressable_ = takes_control_sequences(std::getenv("TERM"));
    // Plain lines are held too: written between another run's question and its message line,
    // one would move the cursor that the other run was told.
    session_.open();
    const bool lockable = session_.exclusive();
    if (!addressable_) {
      screen_.set_plain(true);
      return {};
    }
    size_ = size();
    // Without a lock the terminal's modes are left alone; a background job that changed them
    // would be stopped, and its answer would be read by the foreground job.
    if (!lockable || !in_foreground()) return {size_, std::nullopt};
    // Another run holds the terminal: it is asked once this run holds it for its message, so
    // that the pages are written side by side meanwhile.
    if (!session_.try_hold()) {
      cursor_ = Cursor::kToAsk;
      return {size_, std::nullopt};
    }
    return {size_, ask()};
  }

  void hold() override {
    if (session_.open()) session_.hold();
  }

  std::optional<ScreenStart> recheck() override {
    hold();
    if (cursor_ == Cursor::kUnknown) return std::nullopt;
    if (!session_.held()) {
      // The wait gave up: where the cursor stands is not this run's to know any more, and the
      // line goes out plain.
      cursor_ = Cursor::kUnknown;
      return ScreenStart{size_, std::nullopt};
    }
    const TerminalSize now = size();
    // A stop or a continue since the question (even a SIGSTOP, which no handler sees) may have
    // let other output move the cursor.
    if (cursor_ == Cursor::kKnown && now == size_ &&
        session_.interruptions() == asked_at_interruptions_) {
      return std::nullopt;
    }
    size_ = now;
    return ScreenStart{now, ask()};
  }

  ScreenSink& sink() override { return screen_; }

  void restore_input() override;
  void restore() override;

 private:
  // What the run knows of the cursor.
  enum class Cursor {
    kUnknown,  // no answer, or no question could be made: the lines stay plain
    kToAsk,    // to be asked once the terminal is held
    kKnown,    // answered, for the size and the stops of that moment
  };

  static TerminalSize size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
  }

  bool in_foreground() const { return ::tcgetpgrp(session_.fd()) == ::getpgrp(); }

  // Asks the held terminal where its cursor is.
  std::optional<CursorReport> ask();
  // The modes of the question back.
  void end_quiet();

  StandardOutputScreen screen_;
  TerminalSession& session_;
  bool addressable_ = false;
  Cursor cursor_ = Cursor::kUnknown;
  // At the last question, or at the start when none was made.
  TerminalSize size_;
  unsigned asked_at_interruptions_ = 0;
  // While a question is open: the terminal in the modes of the question, a level of the
  // session's modes.
  bool quiet_ = false;
  Clock::time_point asked_at_{};
  Arrivals arrived_;
};

// ---- The cursor question ----

std::optional<CursorReport> PosixTerminal::ask() {
  cursor_ = Cursor::kUnknown;
  asked_at_interruptions_ = session_.interruptions();
  const int tty = session_.fd();
  if (!in_foreground()) return std::nullopt;
  // The signals that would end or stop the process wait until the answer is in or its
  // deadline has passed.
  const SignalsBlocked deferred(
      SignalsBlocked::just({SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}));
  // Without line editing the keys typed so far can be counted, and without echo the answer
  // does not show.
  const bool set = session_.push_modes([](termios& quiet) {
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
  });
  if (!set) return std::nullopt;
  quiet_ = true;
  // Keys already waiting would have to be read before the answer: they stay for the
  // shell, and the run goes on without the cursor.
  if (bytes_waiting(tty) > 0 || !write_all(tty, cursor_position_query())) {
    end_quiet();
    return std::nullopt;
  }
  asked_at_ = Clock::now();
  const std::optional<TrailingReport> answer =
      listen_for_answer(tty, asked_at_ + kCursorQueryDeadline, arrived_, session_);
  // Unanswered, the terminal stays quiet until the end, when the answer is waited for.
  if (!answer) return std::nullopt;
  restore_keys(tty, arrived_);
  end_quiet();
  // An answer with a place no screen has leaves the cursor unknown.
  if (!answer->report) return std::nullopt;
  cursor_ = Cursor::kKnown;
  return answer->report;
}

// ---- The late answer ----

void PosixTerminal::restore_input() {
  if (!quiet_) return;
  listen_for_answer(session_.fd(), asked_at_ + kLateAnswerLimit, arrived_, session_);
  if (!session_.lost()) restore_keys(session_.fd(), arrived_);
  arrived_.clear();
  end_quiet();
}

void PosixTerminal::end_quiet() {
  quiet_ = false;
  session_.pop_modes();
}

void PosixTerminal::restore() {
  restore_input();
  session_.let_go();
  // Another run may write now: a later line asks again.
  if (cursor_ == Cursor::kKnown) cursor_ = Cursor::kToAsk;
}

}  // namespace

Terminal& terminal_over(TerminalSession& session) {
  static PosixTerminal instance(session);
  return instance;
}

}  // namespace pixpage::platform

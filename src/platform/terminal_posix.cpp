// The terminal of the standard streams on POSIX: its size, where its cursor stands, its share
// among the runs on it, and the key wait.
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
//                       signals that end or stop the process wait until the answer is in or its
//                       deadline has passed, which bounds the question's write too.
//   The late answer     an answer past its deadline is waited for at the end, within its limit,
//                       and taken out of the input before the shell reads it.
//   The key wait        raw input, a level of the session's modes; a terminal left non-blocking
//                       is waited on with poll.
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
#include <thread>

#include "platform/ansi_sequences.h"
#include "platform/interrupted_retries_posix.h"
#include "platform/process.h"
#include "platform/signals_posix.h"
#include "platform/terminal.h"
#include "platform/terminal_session_posix.h"

namespace pixpage::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may take to say where its cursor is, counted from the question's write,
// before the run goes on without.
constexpr std::chrono::milliseconds kCursorQueryDeadline{500};
// Until when, counted from the question, a late answer is still waited for at the end, so
// that it is not left for the shell to read.
constexpr std::chrono::milliseconds kLateAnswerLimit{2000};

int milliseconds_until(Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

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
    pollfd ready{tty, POLLIN, 0};
    const int polled = ::poll(&ready, 1, milliseconds_until(until));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char byte = 0;
    const ssize_t n = ::read(tty, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    arrived.add(byte);
  }
}

// Writes all of `bytes` to `tty`, a descriptor of the run's own open that does not block, by
// `until` at the latest: a terminal whose output is stopped (Ctrl-S) holds up no end of the run
// for longer. False when not all of them went out in time.
bool write_before(int tty, std::string_view bytes, Clock::time_point until) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(tty, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (Clock::now() >= until) return false;
    // A signal ends the wait early, and the write is tried again.
    pollfd ready{tty, POLLOUT, 0};
    ::poll(&ready, 1, milliseconds_until(until));
  }
  return true;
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

// ---- The key wait ----

constexpr unsigned char kEscape = 0x1B;
// The bytes of an escape sequence arrive together; what follows an escape within this time
// belongs to the same key.
constexpr std::chrono::milliseconds kSequenceWindow{40};

// Raw input for as long as it lives: no line editing, no echo, no signal keys, no flow
// control and no carriage-return translation; a read returns as soon as one byte is there.
// The settings found are restored when it goes, or when a signal ends or stops the process: a
// level of the terminal session's modes.
class RawInput {
 public:
  explicit RawInput(TerminalSession& session) : session_(session) {
    active_ = session_.open() && session_.push_modes([](termios& raw) {
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
      raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
    });
  }
  ~RawInput() {
    if (active_) session_.pop_modes();
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

  bool active() const { return active_; }
  // Called when a wait was interrupted: after a stop that gave the terminal to another run,
  // waits for it and makes the input raw again.
  bool take_back() { return session_.take_back(); }

 private:
  TerminalSession& session_;
  bool active_ = false;
};

bool read_byte(int fd, unsigned char& byte) {
  for (InterruptedRetries retries;;) {
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && retries.again(errno)) continue;
    return false;
  }
}

// Waits for the key and reads it. A terminal whose open file an earlier program left
// non-blocking (the file is shared) answers the read at once with EAGAIN: the wait is then a
// poll. A stop and a continue interrupt the wait (the handlers do not restart calls): when
// another run holds the terminal by then and the input is no longer raw, the wait takes the
// terminal back first.
bool read_key(int fd, RawInput& raw, unsigned char& key) {
  for (InterruptedRetries retries;;) {
    ssize_t n = ::read(fd, &key, 1);
    if (n < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0) continue;
      n = -1;
    }
    if (n == 1) return true;
    if (n < 0 && retries.again(errno)) {
      if (!raw.take_back()) return false;
      continue;
    }
    return false;
  }
}

// Reads up to `limit` more bytes that arrive before the window closes.
void read_rest_of_key(int fd, std::size_t limit) {
  const auto deadline = Clock::now() + kSequenceWindow;
  while (limit > 0 && Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    const int n = ::poll(&ready, 1, milliseconds_until(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !(ready.revents & POLLIN)) return;
    unsigned char byte;
    if (!read_byte(fd, byte)) return;
    --limit;
  }
}

// How many continuation bytes follow a UTF-8 lead byte, so that a key like ä is read whole.
std::size_t continuation_bytes(unsigned char lead) {
  if (lead >= 0xF0) return 3;
  if (lead >= 0xE0) return 2;
  if (lead >= 0xC0) return 1;
  return 0;
}

// ---- The terminal ----

class PosixTerminal final : public Terminal {
 public:
  explicit PosixTerminal(ConsoleFlags flags) : session_(flags.output_is_terminal) {}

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
    if (!lockable || !in_foreground(session_.fd())) return {size_, std::nullopt};
    // Another run holds the terminal: it is asked once this run holds it for its message, so
    // that the pages are written side by side meanwhile.
    if (!session_.try_hold()) {
      cursor_ = Cursor::kToAsk;
      return {size_, std::nullopt};
    }
    return {size_, ask()};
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
    // A stop and a continue since the question (even a SIGSTOP, which no handler sees) may have
    // let other output move the cursor.
    if (cursor_ == Cursor::kKnown && now == size_ && continues() == asked_at_continues_) {
      return std::nullopt;
    }
    size_ = now;
    return ScreenStart{now, ask()};
  }

  ScreenSink& sink() override { return screen_; }

  void hold() override {
    if (session_.open()) session_.hold();
  }

  // A run that gave up waiting for the terminal leaves the keys to the run that holds it.
  bool can_wait() const override { return in_foreground(STDIN_FILENO) && !session_.gave_up(); }
  void wait_for_key(std::chrono::milliseconds pause) override;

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

  // Asks the held terminal where its cursor is.
  std::optional<CursorReport> ask();
  // The modes of the question back.
  void end_quiet();

  TerminalSession session_;
  StandardOutputScreen screen_;
  bool addressable_ = false;
  Cursor cursor_ = Cursor::kUnknown;
  // At the last question, or at the start when none was made.
  TerminalSize size_;
  unsigned asked_at_continues_ = 0;
  // While a question is open: the terminal in the modes of the question, a level of the
  // session's modes.
  bool quiet_ = false;
  Clock::time_point asked_at_{};
  Arrivals arrived_;
};

// ---- The cursor question ----

std::optional<CursorReport> PosixTerminal::ask() {
  cursor_ = Cursor::kUnknown;
  asked_at_continues_ = continues();
  const int tty = session_.fd();
  if (!in_foreground(tty)) return std::nullopt;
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
  asked_at_ = Clock::now();
  const Clock::time_point deadline = asked_at_ + kCursorQueryDeadline;
  // Keys already waiting would have to be read before the answer: they stay for the
  // shell, and the run goes on without the cursor.
  if (bytes_waiting(tty) > 0 || !write_before(tty, cursor_position_query(), deadline)) {
    end_quiet();
    return std::nullopt;
  }
  const std::optional<TrailingReport> answer = listen_for_answer(tty, deadline, arrived_, session_);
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
  screen_.reset_colour();
  screen_.flush();
  session_.let_go();
  // Another run may write now: a later line asks again.
  if (cursor_ == Cursor::kKnown) cursor_ = Cursor::kToAsk;
}

// ---- The key wait ----

void PosixTerminal::wait_for_key(std::chrono::milliseconds pause) {
  const int fd = STDIN_FILENO;
  if (!can_wait()) return;
  // Raw from the start of the pause: a Ctrl-C pressed during it is then thrown away with
  // the other early keys instead of ending the process.
  RawInput raw(session_);
  if (!raw.active()) return;
  std::this_thread::sleep_for(pause);
  ::tcflush(fd, TCIFLUSH);
  unsigned char key;
  if (!read_key(fd, raw, key)) return;
  // An escape sequence's bytes must not reach whatever reads the terminal next.
  constexpr std::size_t kLongestSequence = 32;
  if (key == kEscape) {
    read_rest_of_key(fd, kLongestSequence);
  } else if (std::size_t more = continuation_bytes(key)) {
    read_rest_of_key(fd, more);
  }
}

}  // namespace

int with_system_terminal(ConsoleFlags flags, FunctionRef<int(Terminal&)> run) {
  PosixTerminal terminal(flags);
  return run(terminal);
}

}  // namespace pixpage::platform

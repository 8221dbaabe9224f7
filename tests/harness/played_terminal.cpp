/*
 * Connects programs on a pseudo-terminal to a terminal model within the calling thread, so output
 * moves only while a caller plays. start() comes first, since it opens the descriptors that the
 * other methods use. Bytes read from the master pass through show() into the record and the model,
 * and the model's replies wait in a queue until step() writes them back. play_until() and settle()
 * repeat step(), while ended() reaps the child once and keeps its result for everyone else.
 */
#include "harness/played_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace pixpage::testing {

using Clock = std::chrono::steady_clock;

PlayedTerminal::PlayedTerminal(int rows, int columns,
                               std::optional<std::chrono::milliseconds> answer_delay, unsigned seed)
    : model_(rows, columns), answer_delay_(answer_delay), random_(seed) {}

PlayedTerminal::~PlayedTerminal() {
  // A kept result means the child was already reaped and its number may have been reused, so
  // nothing is killed then. The negative number reaches the whole process group that the child
  // leads.
  if (pid_ > 0 && !result_) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (held_ >= 0) ::close(held_);
  if (master_ >= 0) ::close(master_);
}

void PlayedTerminal::start(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                           std::optional<termios> modes, std::optional<winsize> size) {
  const winsize told = size.value_or(winsize{static_cast<unsigned short>(model_.rows()),
                                             static_cast<unsigned short>(model_.columns()), 0, 0});
  const TerminalChild child =
      start_on_terminal(argv, dir, told, modes ? *modes : fresh_terminal_modes());
  pid_ = child.pid;
  started_ = Clock::now();
  master_ = child.terminal;
  // O_NOCTTY keeps this from becoming the test's own controlling terminal, and O_CLOEXEC keeps it
  // out of later children. While it is open, the master does not report a hangup when the last
  // program exits.
  held_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (held_ < 0) throw std::runtime_error("open the terminal's own side");
}

void PlayedTerminal::step(std::chrono::milliseconds wait) {
  const auto now = Clock::now();
  while (!answers_.empty() && answers_.front().due <= now) {
    const std::string& bytes = answers_.front().bytes;
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("answer");
    }
    answers_.pop_front();
  }
  if (!answers_.empty()) {
    // Wakes in time for the next answer. Rounding up matters: one due in 2.3 ms gives a wait of 3
    // ms, where 2 ms would wake too early to send it.
    wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(answers_.front().due - now));
  }
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) show({buffer, static_cast<std::size_t>(n)});
}

void PlayedTerminal::show_ready() {
  show(read_ready(master_));
}

void PlayedTerminal::show(std::string_view bytes) {
  output_ += bytes;
  const std::string answer = model_.feed(bytes);
  if (answer.empty() || !answer_delay_) return;
  std::uniform_int_distribution<long> delay(0, answer_delay_->count());
  // In order, as a terminal sends them.
  auto due = Clock::now() + std::chrono::milliseconds(delay(random_));
  // A short delay may not overtake an earlier answer: with one due at 40 ms, a new one drawn for
  // 15 ms is also sent at 40 ms.
  if (!answers_.empty()) due = std::max(due, answers_.back().due);
  answers_.push_back({due, answer});
}

bool PlayedTerminal::play_until(const std::function<bool()>& done, std::chrono::seconds bound) {
  const auto give_up = Clock::now() + bound;
  // The condition is tested before the clock, so one that already holds gives true even with a
  // bound of zero.
  while (!done()) {
    if (Clock::now() > give_up) return false;
    // ended() is asked last, just before the kill, so a program that finished in the meantime
    // keeps its real result and is not signalled.
    if (Clock::now() > started_ + kRunLimit && !ended()) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // The waitpid above discarded the status, so the result is set by hand: exit_status stays -1
      // and signal 0. Having one also stops ended() and the destructor from using the old process
      // number.
      result_ = RunResult{};
      result_->timed_out = true;
      ADD_FAILURE() << "the program on the terminal was still running after " << kRunLimit.count()
                    << " s and was killed; it wrote:\n"
                    << ::testing::PrintToString(output_);
      return false;
    }
    step(std::chrono::milliseconds(10));
  }
  return true;
}

bool PlayedTerminal::play_to_end(std::chrono::seconds bound) {
  const bool done = play_until([&] { return ended(); }, bound);
  // The last output can still lie in the terminal after the program has ended, so it is read
  // before returning.
  settle();
  return done;
}

bool PlayedTerminal::ended() {
  int status = 0;
  if (!result_ && ::waitpid(pid_, &status, WNOHANG) == pid_) result_ = how_it_ended(status);
  return result_.has_value();
}

void PlayedTerminal::settle() {
  for (int quiet = 0; quiet < 5; ++quiet) {
    const std::size_t before = output_.size();
    step(std::chrono::milliseconds(20));
    // The loop's increment follows, so a step that brought output counts as the first of the five,
    // and four silent ones after it end the loop.
    if (output_.size() != before) quiet = 0;
  }
}

void PlayedTerminal::type(const std::string& keys) {
  if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("type");
  }
}

void PlayedTerminal::write_from_inside(const std::string& bytes) const {
  // Bytes written on this side come out at the master like any program's output, so they reach the
  // model and output() at the next read.
  if (::write(held_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the terminal");
  }
}

std::filesystem::path PlayedTerminal::device() const {
  return ::ptsname(master_);
}

void PlayedTerminal::resize(int rows, int columns) {
  model_.resize(rows, columns);
  const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ::ioctl(master_, TIOCSWINSZ, &size);
}

// Goes to the started process alone, unlike the kills of the whole group above.
void PlayedTerminal::signal(int signal_number) const {
  ::kill(pid_, signal_number);
}

std::string PlayedTerminal::take_input() {
  // This changes the terminal: modes() afterwards shows line editing and echo off.
  return take_terminal_input(held_);
}

int PlayedTerminal::input_waiting() const {
  int waiting = 0;
  // Asked on the programs' side, where it counts typed input; on the master it would count their
  // output.
  if (::ioctl(held_, FIONREAD, &waiting) != 0) throw std::runtime_error("FIONREAD");
  return waiting;
}

termios PlayedTerminal::modes() const {
  termios modes{};
  if (::tcgetattr(held_, &modes) != 0) throw std::runtime_error("tcgetattr");
  return modes;
}

}  // namespace pixpage::testing

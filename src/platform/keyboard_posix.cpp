#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/interrupted_retries_posix.h"
#include "platform/keyboard.h"
#include "platform/terminal_session_posix.h"

namespace pixpage::platform {
namespace {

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

// Waits for the key and reads it. A stop and a continue interrupt the read (the handlers do not
// restart calls): when another run holds the terminal by then and the input is no longer raw,
// the wait takes the terminal back before it reads on.
bool read_key(int fd, RawInput& raw, unsigned char& key) {
  for (InterruptedRetries retries;;) {
    const ssize_t n = ::read(fd, &key, 1);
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
  const auto deadline = std::chrono::steady_clock::now() + kSequenceWindow;
  while (limit > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd ready{fd, POLLIN, 0};
    const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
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

class TerminalKeyboard final : public Keyboard {
 public:
  explicit TerminalKeyboard(TerminalSession& session) : session_(session) {}

  // A run that gave up waiting for the terminal leaves the keys to the run that holds it.
  bool can_wait() const override {
    return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() && !session_.gave_up();
  }

  void wait_for_key(std::chrono::milliseconds pause) override {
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

 private:
  TerminalSession& session_;
};

}  // namespace

Keyboard& keyboard_over(TerminalSession& session) {
  static TerminalKeyboard instance(session);
  return instance;
}

}  // namespace pixpage::platform

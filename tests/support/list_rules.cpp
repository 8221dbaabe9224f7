#include "support/list_rules.h"

#include <array>
#include <cstddef>
#include <stdexcept>

namespace pixpage::testing {
namespace {

constexpr int kEndOfData = -1;
constexpr std::size_t kLongestRawName = 32766;
constexpr std::uint16_t kIllegalFunctionCall = 5;
constexpr std::uint16_t kInputPastEnd = 62;

// Ends the reading of the list with an error number.
struct Stop {
  std::uint16_t error;
};

class Reading {
 public:
  explicit Reading(platform::File& file) : file_(file) {}

  // List at end.
  bool at_end() {
    if (end_seen_) return true;
    if (take() == kEndOfData) return true;
    put_back();
    return false;
  }

  // Read a name: collection, steps 1 to 5, then trimming.
  std::string read_name() {
    std::string raw;
    // 1. Spaces before the name.
    int byte = take();
    while (byte == ' ') byte = take();
    if (byte == kEndOfData) throw Stop{kInputPastEnd};

    if (byte == '"') {
      // 2. A quoted name, from its opening quote on.
      append(raw, byte);
      for (;;) {
        byte = take();
        if (byte == kEndOfData) return trim(raw);  // ends the read at once
        if (byte == '"') break;
        if (byte != '\0') append(raw, byte);
      }
      // 4. After the closing quote.
      do {
        byte = take();
      } while (byte == ' ');
      if (byte == '\r') {
        after_carriage_return();
      } else if (byte != ',' && byte != kEndOfData) {
        put_back();
      }
      return trim(raw);
    }

    // 3. An unquoted name, from that byte on.
    for (;;) {
      if (byte == '\r') {
        after_carriage_return();
        break;
      }
      if (byte == '\n') {
        do {
          byte = take();
        } while (byte == '\n');
        if (byte == '\r') byte = take();
        continue;  // with the byte that follows them
      }
      if (byte == ',' || byte == kEndOfData) break;
      if (byte != '\0') append(raw, byte);
      byte = take();
    }
    return trim(raw);
  }

 private:
  // Taking a byte, steps 1 to 3.
  int take() {
    if (end_seen_) return kEndOfData;
    if (next_ == valid_) {
      const platform::IoResult got = file_.read(buffer_);
      if (!got.ok()) throw std::runtime_error("the list file failed a read");
      if (got.value == 0) {
        end_seen_ = true;
        return kEndOfData;
      }
      valid_ = static_cast<std::size_t>(got.value);
      next_ = 0;
    }
    const auto byte = static_cast<unsigned char>(buffer_[next_]);
    ++next_;
    if (byte == 0x1A) {
      --next_;
      end_seen_ = true;
      return kEndOfData;
    }
    return byte;
  }

  void put_back() { --next_; }

  static void append(std::string& raw, int byte) {
    raw.push_back(static_cast<char>(byte));
    if (raw.size() > kLongestRawName) throw Stop{kIllegalFunctionCall};
  }

  // 5. One line feed after the carriage return that ended a name goes with it.
  void after_carriage_return() {
    const int byte = take();
    if (byte != '\n' && byte != kEndOfData) put_back();
  }

  // 6 to 8.
  static std::string trim(const std::string& raw) {
    std::size_t first = 0;
    while (first < raw.size() && (raw[first] == ' ' || raw[first] == '\t')) ++first;
    if (first < raw.size() && raw[first] == '"') {
      std::size_t last = first + 1;
      while (last < raw.size() && raw[last] != '"') ++last;
      return raw.substr(first + 1, last - first - 1);
    }
    std::size_t end = raw.size();
    while (end > first && raw[end - 1] == ' ') --end;
    return raw.substr(first, end - first);
  }

  platform::File& file_;
  std::array<char, 512> buffer_{};
  std::size_t valid_ = 0;
  std::size_t next_ = 0;
  bool end_seen_ = false;
};

}  // namespace

ListReading read_by_the_list_rules(platform::File& file) {
  Reading reading(file);
  ListReading result;
  try {
    while (!reading.at_end()) result.names.push_back(reading.read_name());
  } catch (const Stop& stop) {
    result.error = stop.error;
  }
  return result;
}

}  // namespace pixpage::testing

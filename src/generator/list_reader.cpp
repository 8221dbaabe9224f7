#include "generator/list_reader.h"

#include <cstring>

#include "failure/translate.h"
#include "generator/byte_scan.h"

namespace pixpage {
namespace {

constexpr int kCarriageReturn = 0x0D;
constexpr int kLineFeed = 0x0A;
constexpr int kComma = ',';
constexpr int kQuote = '"';
constexpr int kSpace = ' ';
constexpr int kTab = '\t';
constexpr int kNul = 0x00;

// The bytes that end a run of ordinary bytes: in an unquoted name, and in a quoted one. The
// end-of-file mark ends both.
using UnquotedStops = ByteSet<AlsoIn::kNone, '\r', '\n', ',', '\0', 0x1A>;
using QuotedStops = ByteSet<AlsoIn::kNone, '"', '\0', 0x1A>;
// The ends of a name that is handed out where it lies, and every other control byte, which is
// rare in a list and leaves the name to the whole rule: quicker to test than the stops.
using CommaOrControl = ByteRanges<AlsoIn::kNone, ByteRange{0x00, 0x1F}, ByteRange{',', ','}>;

// The bytes of the buffer from `next` up to the first stop.
template <typename Stops>
std::size_t run_length(const char* buffer, std::size_t next, std::size_t valid) {
  return Stops::find(buffer + next, valid - next);
}

}  // namespace

void ListReader::open(platform::FileSystem& files) {
  if (int err = files.check_current_directory()) {
    raise_file_failure(FileCall::kCurrentDirectory, err, Step::kOpenList);
  }
  platform::OpenResult opened = files.open(kFileName, platform::Access::kReadOnly);
  if (!opened.file) {
    raise_file_failure(FileCall::kOpenList, opened.error, Step::kOpenList);
  }
  open(*opened.file);
}

void ListReader::open(platform::File& file) {
  file_ = &file;
  valid_ = next_ = 0;
  end_seen_ = false;
}

std::int64_t ListReader::size() {
  const platform::IoResult here = file_->seek(0, platform::Whence::kCurrent);
  if (!here.ok()) raise_file_failure(FileCall::kSeek, here.error, Step::kListSize);
  const platform::IoResult end = file_->seek(0, platform::Whence::kEnd);
  if (!end.ok()) raise_file_failure(FileCall::kSeek, end.error, Step::kListSize);
  const platform::IoResult back = file_->seek(here.value, platform::Whence::kStart);
  if (!back.ok()) raise_file_failure(FileCall::kSeek, back.error, Step::kListSize);
  return end.value;
}

int ListReader::refill_and_take(Step step) {
  if (end_seen_) return kEndOfData;
  const platform::IoResult got = file_->read(buffer_);
  if (!got.ok()) raise_file_failure(FileCall::kRead, got.error, step);
  if (got.value == 0) {
    end_seen_ = true;
    return kEndOfData;
  }
  valid_ = static_cast<std::size_t>(got.value);
  next_ = 0;
  return take(step);
}

bool ListReader::at_end_of_buffer() {
  if (end_seen_) return true;
  if (take(Step::kListAtEnd) == kEndOfData) return true;
  put_back();
  return false;
}

void ListReader::append(int byte) {
  if (raw_size_ >= raw_.size()) raise_failure(error::kIllegalFunctionCall, Step::kReadName);
  raw_[raw_size_++] = static_cast<char>(byte);
}

void ListReader::append_run(std::size_t n) {
  if (n > raw_.size() - raw_size_) raise_failure(error::kIllegalFunctionCall, Step::kReadName);
  std::memcpy(raw_.data() + raw_size_, buffer_.data() + next_, n);
  raw_size_ += n;
  next_ += n;
}

std::string_view ListReader::read_name() {
  raw_size_ = 0;
  int byte = take(Step::kReadName);
  while (byte == kSpace) byte = take(Step::kReadName);
  if (byte == kEndOfData) raise_failure(error::kInputPastEnd, Step::kReadName);
  if (byte == kQuote) return read_quoted_name();

  // Most names lie whole in the buffer and end at a comma, or at a carriage return whose next
  // byte is in the buffer too: such a name is handed out where it lies, without a copy.
  const std::size_t start = next_ - 1;
  const std::size_t end = start + run_length<CommaOrControl>(buffer_.data(), start, valid_);
  if (end < valid_ &&
      (buffer_[end] == kComma || (buffer_[end] == kCarriageReturn && end + 1 < valid_))) {
    next_ = end + 1;
    if (buffer_[end] == kCarriageReturn && buffer_[next_] == kLineFeed) ++next_;
    std::string_view name{buffer_.data() + start, end - start};
    // The blanks in front are gone already; a tab is a control byte and leaves the name to the
    // whole rule, so only blanks at the end are left to take off.
    while (!name.empty() && name.back() == kSpace) name.remove_suffix(1);
    return name;
  }
  return read_unquoted_name(byte);
}

std::string_view ListReader::read_quoted_name() {
  // Most quoted names end in the buffer too. Such a name is kept in the raw-name buffer, as what
  // follows its closing quote may take the next block of the list.
  const std::size_t start = next_;
  const std::size_t end = start + run_length<QuotedStops>(buffer_.data(), start, valid_);
  if (end < valid_ && buffer_[end] == kQuote) {
    const std::size_t size = end - start;
    std::memcpy(raw_.data(), buffer_.data() + start, size);
    next_ = end + 1;
    finish_quoted_name();
    return {raw_.data(), size};
  }
  append(kQuote);
  for (;;) {
    const int byte = take(Step::kReadName);
    if (byte == kEndOfData) return trimmed({raw_.data(), raw_size_});
    if (byte == kQuote) break;
    if (byte != kNul) {
      put_back();
      append_run(run_length<QuotedStops>(buffer_.data(), next_, valid_));
    }
  }
  finish_quoted_name();
  return trimmed({raw_.data(), raw_size_});
}

// An unquoted name that goes on past the buffer or holds other bytes to leave out, from its
// first byte on; its bytes are gathered in the raw-name buffer.
std::string_view ListReader::read_unquoted_name(int byte) {
  for (;;) {
    switch (byte) {
      case kEndOfData:
      case kComma:
        return trimmed({raw_.data(), raw_size_});
      case kCarriageReturn:
        finish_line_end();
        return trimmed({raw_.data(), raw_size_});
      case kLineFeed:
        // A line feed separates nothing, and neither does a carriage return right after it.
        do {
          byte = take(Step::kReadName);
        } while (byte == kLineFeed);
        if (byte == kCarriageReturn) byte = take(Step::kReadName);
        continue;
      case kNul:
        break;
      default:
        put_back();
        append_run(run_length<UnquotedStops>(buffer_.data(), next_, valid_));
        break;
    }
    byte = take(Step::kReadName);
  }
}

// After a closing quote: blanks, then a separator or the start of the next name.
void ListReader::finish_quoted_name() {
  int byte = take(Step::kReadName);
  while (byte == kSpace) byte = take(Step::kReadName);
  if (byte == kCarriageReturn) {
    finish_line_end();
  } else if (byte != kComma && byte != kEndOfData) {
    put_back();
  }
}

// A carriage return ends the name together with one line feed right after it.
void ListReader::finish_line_end() {
  const int byte = take(Step::kReadName);
  if (byte != kLineFeed && byte != kEndOfData) put_back();
}

std::string_view ListReader::trimmed(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && (name[start] == kSpace || name[start] == kTab)) ++start;
  name.remove_prefix(start);
  if (!name.empty() && name.front() == kQuote) {
    name.remove_prefix(1);
    return name.substr(0, name.find(static_cast<char>(kQuote)));
  }
  while (!name.empty() && name.back() == kSpace) name.remove_suffix(1);
  return name;
}

void ListReader::close() {
  const int err = file_->close();
  file_ = nullptr;
  if (err) raise_file_failure(FileCall::kClose, err, Step::kCloseList);
}

void ListReader::close_quietly() {
  if (file_) file_->close();
  file_ = nullptr;
}

}  // namespace pixpage
